// The what-if tabs: Sensitivity, Break-even, Targets, Cases, Closeout and Risk, as ARIA tabs (the arrow
// keys, Home and End move between the tabs and show the one reached; only the shown tab is in
// the Tab order). Only the shown tab recomputes: a change of the case marks the others stale,
// and a stale tab recomputes when it is shown.
import { el, kept } from './dom.js';
import { BreakEvenTab } from './tab_breakeven.js';
import { CasesTab } from './tab_cases.js';
import { CloseoutTab } from './tab_closeout.js';
import { RiskTab } from './tab_risk.js';
import { SensitivityTab } from './tab_sensitivity.js';
import { TargetsTab } from './tab_targets.js';

const TABS = [
  { key: 'sensitivity', title: 'Sensitivity', View: SensitivityTab },
  { key: 'breakeven', title: 'Break-even', View: BreakEvenTab },
  { key: 'targets', title: 'Targets', View: TargetsTab },
  { key: 'cases', title: 'Cases', View: CasesTab },
  { key: 'closeout', title: 'Closeout', View: CloseoutTab },
  { key: 'risk', title: 'Risk', View: RiskTab },
];

export class WhatIfTabs {
  // context: {tables, locale, form, db (null without storage), openCase(record)}
  constructor(section, context) {
    const doc = section.ownerDocument;
    const whatIf = new context.tables.engine.WhatIf(context.locale);
    this.whatIf = whatIf;
    const labels = whatIf.labels();
    this.positions = null;
    this.list = el(doc, 'div', { className: 'tablist' });
    this.list.setAttribute('role', 'tablist');
    this.list.setAttribute('aria-labelledby', 'whatif-heading');
    this.tabs = TABS.map(({ key, title, View }) => {
      const button = el(doc, 'button', { type: 'button', id: `tab-${key}`, textContent: title, tabIndex: -1 });
      button.setAttribute('role', 'tab');
      button.setAttribute('aria-controls', `panel-${key}`);
      button.setAttribute('aria-selected', 'false');
      const panel = el(doc, 'div', { id: `panel-${key}`, className: 'tabpanel', hidden: true, tabIndex: 0 });
      panel.setAttribute('role', 'tabpanel');
      panel.setAttribute('aria-labelledby', button.id);
      this.list.append(button);
      section.append(panel);
      const view = new View(doc, panel, { ...context, whatIf, labels, changed: () => this.choiceChanged() });
      return { key, button, panel, view, stale: true };
    });
    section.insertBefore(this.list, this.tabs[0].panel);
    this.list.addEventListener('click', (event) => {
      const tab = this.tabs.find((t) => t.button === event.target.closest('[role=tab]'));
      if (tab) this.show(tab);
    });
    this.list.addEventListener('keydown', (event) => this.key(event));
    const remembered = this.tabs.find((t) => t.key === kept.get('whatif.tab'));
    this.show(remembered ?? this.tabs[0], false);
  }

  key(event) {
    const at = this.tabs.findIndex((t) => t.button === event.target);
    if (at < 0) return;
    const last = this.tabs.length - 1;
    const to = { ArrowRight: at === last ? 0 : at + 1, ArrowLeft: at === 0 ? last : at - 1,
      Home: 0, End: last }[event.key];
    if (to === undefined) return;
    event.preventDefault();
    this.show(this.tabs[to]);
  }

  show(tab, focus = true) {
    for (const t of this.tabs) {
      const shown = t === tab;
      t.button.setAttribute('aria-selected', String(shown));
      t.button.tabIndex = shown ? 0 : -1;
      t.panel.hidden = !shown;
    }
    this.shown = tab;
    kept.set('whatif.tab', tab.key);
    if (focus) tab.button.focus();
    if (tab.stale) this.refreshShown();
  }

  // The case on the form changed. The Cases tab shows the saved cases, not the form's: it
  // reads the browser's storage again only when they change (casesChanged).
  caseChanged(positions) {
    this.positions = positions.slice();
    for (const t of this.tabs) t.stale ||= t.key !== 'cases';
    if (this.shown.key !== 'cases') this.refreshShown();
  }

  // A choice inside the shown tab changed: it recomputes, the others when next shown (the
  // Targets tab's head count sizes the Risk tab's hedge).
  choiceChanged() {
    for (const t of this.tabs) t.stale = true;
    this.refreshShown();
  }

  // The ranges the form takes ('default' or 'today'): every tab recomputes under them.
  setRanges(name) {
    this.whatIf.setRanges(name);
    this.choiceChanged();
  }

  // The shown tab recomputes (a choice inside it changed, or the case did).
  refreshShown() {
    if (this.positions === null) return;
    this.shown.stale = false;
    this.shown.view.update(this.positions);
  }

  // The saved cases changed: the Cases and Closeout tabs read them again when shown.
  casesChanged() {
    for (const t of this.tabs.filter((tab) => tab.key === 'cases' || tab.key === 'closeout')) {
      t.view.casesChanged?.();
      t.stale = true;
      if (this.shown === t) this.refreshShown();
    }
  }
}
