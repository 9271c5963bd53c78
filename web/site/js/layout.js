// Where the inputs and results stand on the page: the window's groups, in its order. On a
// laptop the first input group fills the left column and the other two the right one; the
// results box has the days on top, the costs on the left and the returns on the right.
export const inputGroups = [
  { heading: 'Feedlot Performance and Costs',
    ids: ['rationCharge', 'dayYard', 'BeginWt', 'EndWt', 'ADG', 'FeedCon', 'Shrink', 'Death', 'ProcCharge'] },
  { heading: 'Purchasing, Selling and Interest', ids: ['Interest', 'PurchPrice', 'SellPrice'] },
  { heading: 'Associated Costs', ids: ['PregCheck', 'Vet', 'Haul', 'HaulS', 'Misc'] },
];

export const resultGroups = [
  { heading: '', ids: ['noDays'] },
  { heading: 'Variable Costs  ($ per head)', ids: ['FRC', 'FRCD', 'Yardage', 'intcalc', 'TVC'] },
  { heading: 'Cost  of Gain  ($ per CWT)', ids: ['feedcostGain', 'TCGain'] },
  { heading: 'Returns  ($ per head)', ids: ['saleval', 'purchCost', 'deathLoss', 'Gret', 'GretMV'] },
  { heading: 'Break-Even Prices  ($ per CWT)', ids: ['BESell', 'BEpurch'] },
];

// What a result label shows before its first calculation.
export const notYetComputed = '_________';
