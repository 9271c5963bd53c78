// A chart's frame in SVG: round ticks on both axes, the axis titles, and scales from values to
// the drawing, for the line charts of the what-if tabs. Drawn at the width it is shown at, so
// that its text keeps the page's size on a phone as on a laptop.

const NS = 'http://www.w3.org/2000/svg';

export function svgEl(doc, tag, attrs = {}, text = '') {
  const node = doc.createElementNS(NS, tag);
  for (const [key, value] of Object.entries(attrs)) node.setAttribute(key, String(value));
  if (text) node.textContent = text;
  return node;
}

// Empties `svg` and draws the frame. spec: {x: [lo, hi], y: [lo, hi], xTitle, yTitle,
// xText(v), yText(v), ticks(lo, hi, most): an axis's round ticks (the engine's), yTicks?: fixed
// ticks}. Answers {sx(v), sy(v), plot} with plot the group to draw the data into.
export function drawFrame(svg, width, spec) {
  const doc = svg.ownerDocument;
  const font = 12;
  const height = Math.round(Math.min(360, Math.max(230, width * 0.62)));
  svg.replaceChildren();
  svg.setAttribute('viewBox', `0 0 ${width} ${height}`);
  svg.setAttribute('width', width);
  svg.setAttribute('height', height);
  const yTicks = spec.yTicks ?? spec.ticks(spec.y[0], spec.y[1], Math.max(3, Math.floor(height / 45)));
  const yLabels = yTicks.map(spec.yText);
  const left = 14 + font * 1.5 + Math.max(...yLabels.map((t) => t.length)) * font * 0.6;
  // Room for half the last x label beyond the frame.
  const right = width - Math.max(12, spec.xText(spec.x[1]).length * font * 0.33);
  const box = { left, right, top: 10, bottom: height - 2 * font - 22 };
  const xTicks = spec.ticks(spec.x[0], spec.x[1],
    Math.max(3, Math.floor((box.right - box.left) / (font * 7))));
  const [x0, x1] = [xTicks[0], xTicks.at(-1)];
  const [y0, y1] = [yTicks[0], yTicks.at(-1)];
  const sx = (v) => box.left + ((v - x0) / ((x1 - x0) || 1)) * (box.right - box.left);
  const sy = (v) => box.bottom - ((v - y0) / ((y1 - y0) || 1)) * (box.bottom - box.top);
  const axes = svgEl(doc, 'g', { class: 'axes', 'font-size': font });
  yTicks.forEach((v, k) => {
    axes.append(svgEl(doc, 'line', { x1: box.left, x2: box.right, y1: sy(v), y2: sy(v), class: 'grid' }));
    axes.append(svgEl(doc, 'text', { x: box.left - 6, y: sy(v) + font * 0.35, 'text-anchor': 'end' }, yLabels[k]));
  });
  for (const v of xTicks) {
    axes.append(svgEl(doc, 'line', { x1: sx(v), x2: sx(v), y1: box.bottom, y2: box.bottom + 5, class: 'tick' }));
    axes.append(svgEl(doc, 'text', { x: sx(v), y: box.bottom + font + 6, 'text-anchor': 'middle' }, spec.xText(v)));
  }
  axes.append(svgEl(doc, 'rect', { x: box.left, y: box.top, width: box.right - box.left,
    height: box.bottom - box.top, class: 'frame' }));
  axes.append(svgEl(doc, 'text', { x: (box.left + box.right) / 2, y: height - 6, 'text-anchor': 'middle',
    class: 'title' }, spec.xTitle));
  const mid = (box.top + box.bottom) / 2;
  axes.append(svgEl(doc, 'text', { x: 0, y: 0, 'text-anchor': 'middle', class: 'title',
    transform: `translate(${font + 2} ${mid}) rotate(-90)` }, spec.yTitle));
  const plot = svgEl(doc, 'g', { class: 'plot' });
  svg.append(axes, plot);
  return { sx, sy, plot, box };
}

// The points as one path: "M x y L x y ...".
export function pathOf(points, sx, sy) {
  return points.map(([x, y], k) => `${k ? 'L' : 'M'}${sx(x).toFixed(1)} ${sy(y).toFixed(1)}`).join(' ');
}
