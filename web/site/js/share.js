// A case as a link: Share gives the link of the case in the form (the system's share sheet
// where the browser has one, else the clipboard, else the link shown to copy by hand), and a
// link opened, on arrival or when its part after '#' changes, shows the case it holds, not
// saved. The engine writes and reads the link as `varelto-cli link` and `--link` do; its part
// after '#' holds the case, and a browser sends no server that part.
// A case's name in a notice: quoted, or said to be empty, the same wherever it shows.
export function namedInNotice(name) {
  return name === '' ? 'the case without a name' : `'${name}'`;
}

export class CaseLinks {
  // ui: {notice(text, link?): a notice on the page, with a link to copy when given;
  //      error(text): the error box}
  constructor(win, engine, form, ui) {
    this.win = win;
    this.engine = engine;
    this.form = form;
    this.ui = ui;
  }

  // The page's address without its part after '#'.
  base() {
    const url = new URL(this.win.location.href);
    url.hash = '';
    return url.href;
  }

  async share() {
    const name = this.form.caseName;
    const link = this.engine.caseLink(this.base(), name, this.form.positions);
    const nav = this.win.navigator;
    if (typeof nav.share === 'function') {
      try {
        await nav.share({ title: `Varelto: ${name}`, url: link });
        this.ui.notice(`The link to ${namedInNotice(name)} was shared: it opens this case, its name and inputs.`);
        return;
      } catch (error) {
        if (error?.name === 'AbortError') return; // the share sheet closed without sharing
      }
    }
    try {
      await nav.clipboard.writeText(link);
      this.ui.notice(`The link to ${namedInNotice(name)} is copied to the clipboard: it opens this case, its name and inputs.`);
    } catch {
      this.ui.notice(`Copy this link to ${namedInNotice(name)}: it opens this case, its name and inputs.`, link);
    }
  }

  // The page's address on arrival or after its part after '#' changed; without one, nothing.
  open(hash) {
    if (hash === '' || hash === '#') return;
    const link = this.form.openLink(hash);
    if (link.opened) {
      const shown = namedInNotice(link.shownName);
      const said = `${shown[0].toUpperCase()}${shown.slice(1)} is shown as the link holds it: not saved until you save it.`;
      this.ui.notice(link.notice === '' ? said : `${said} ${link.notice}`);
    } else {
      this.ui.error(this.engine.withFullStop(`This link was not opened, nothing was changed: ${link.problem}`));
    }
  }
}
