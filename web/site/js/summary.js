// The answer in view: the net return per head and the two break-even prices, the form's own
// texts, in a strip that stays at the top of the screen while the user types. A box that takes
// the focus is brought out from under the strip and from under the on-screen keyboard (the
// visual viewport, smaller than the page while the keyboard is up), and kept above the message
// area while that shows at the foot of the screen.
const FIGURES = ['GretMV', 'BESell', 'BEpurch'];
const GAP = 8; // px between the strip or the keyboard and the box
const TYPED_INTO = 'input:not([type=file]), select, textarea';

export class SummaryStrip {
  // foot: the message area, stuck to the foot of the screen while it shows.
  constructor(win, strip, outputIndex, foot = null) {
    this.win = win;
    this.strip = strip;
    this.foot = foot;
    this.figures = FIGURES.map((id) => ({ at: outputIndex.get(id), output: strip.querySelector(`#sum-${id}`) }));
    const doc = strip.ownerDocument;
    const root = doc.documentElement;
    // The page scrolls a box into view below the strip (scroll-padding-top in the style sheet).
    new win.ResizeObserver(() => {
      root.style.setProperty('--summary-height', `${this.strip.offsetHeight}px`);
    }).observe(strip);
    // The message area coming up (or growing) over the box typed into moves the box above it.
    if (foot) new win.ResizeObserver(() => this.revealFocused()).observe(foot);
    doc.addEventListener('focusin', (event) => {
      if (event.target.matches(TYPED_INTO)) win.requestAnimationFrame(() => this.reveal(event.target));
    });
    const viewport = win.visualViewport;
    if (viewport) {
      const follow = () => {
        this.followViewport();
        this.revealFocused();
      };
      viewport.addEventListener('resize', follow);
      viewport.addEventListener('scroll', () => this.followViewport());
    }
  }

  update(resultTexts) {
    for (const { at, output } of this.figures) output.value = resultTexts[at];
  }

  // Where the visible part of the page lies below the top of the page's viewport (zoomed in, or
  // panned up over the keyboard), the strip moves down with it.
  followViewport() {
    this.strip.style.transform = '';
    const below = this.win.visualViewport.offsetTop - Math.max(0, this.strip.getBoundingClientRect().top);
    if (below > 0) this.strip.style.transform = `translateY(${below}px)`;
  }

  // The box typed into, if one has the focus, brought into view.
  revealFocused() {
    const box = this.strip.ownerDocument.activeElement;
    if (box?.matches(TYPED_INTO)) this.reveal(box);
  }

  // Scrolls the page so that the box lies between the strip and the foot of what is visible
  // (the message area's top while it shows).
  reveal(box) {
    const viewport = this.win.visualViewport;
    const top = this.strip.getBoundingClientRect().bottom + GAP;
    let bottom = (viewport ? viewport.offsetTop + viewport.height : this.win.innerHeight) - GAP;
    if (this.foot && !this.foot.hidden) bottom = Math.min(bottom, this.foot.getBoundingClientRect().top - GAP);
    const rect = box.getBoundingClientRect();
    if (rect.top < top) this.win.scrollBy(0, rect.top - top);
    else if (rect.bottom > bottom) this.win.scrollBy(0, Math.min(rect.bottom - bottom, rect.top - top));
  }
}
