// Building the page's elements: el(doc, 'td', {className: 'x'}, [children]).
export const el = (doc, tag, props = {}, children = []) => {
  const node = doc.createElement(tag);
  Object.assign(node, props);
  for (const child of children) node.append(child);
  return node;
};

// A labelled field of a what-if tab: {row, box}; `box` is an <input> or a <select>.
export function field(doc, id, caption, box) {
  box.id = id;
  return { row: el(doc, 'div', { className: 'field' }, [el(doc, 'label', { htmlFor: id, textContent: caption }), box]), box };
}

// What the browser keeps for the page between visits; a browser that keeps nothing forgets.
export const kept = {
  get(key, fallback = '') {
    try {
      return localStorage.getItem(`varelto.${key}`) ?? fallback;
    } catch {
      return fallback;
    }
  },
  set(key, value) {
    try {
      localStorage.setItem(`varelto.${key}`, value);
    } catch {
      // storage refused (private mode, full): the value lasts for this visit only
    }
  },
};

// A table that scrolls sideways inside its box when the screen is narrower than it; the box
// takes the focus, so that the keyboard scrolls it too, and a line under it says that it
// scrolls while it does not show every column.
export function scrollBox(doc, table, name) {
  const box = el(doc, 'div', { className: 'table-scroll', tabIndex: 0 }, [table]);
  box.setAttribute('role', 'region');
  box.setAttribute('aria-label', name);
  const hint = el(doc, 'p', { className: 'scroll-hint', textContent: 'More columns: scroll the table sideways →', hidden: true });
  const win = doc.defaultView;
  const check = () => {
    const cut = box.scrollWidth > box.clientWidth + 1;
    if (hint.hidden === cut) hint.hidden = !cut;
  };
  new win.ResizeObserver(check).observe(box);
  new win.ResizeObserver(check).observe(table);
  return el(doc, 'div', { className: 'table-wrap' }, [box, hint]);
}
