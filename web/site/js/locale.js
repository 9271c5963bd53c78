// The browser's language as the engine's locale settings, the way the desktop reads its
// locale: separators, the currency's symbol and layouts, and month abbreviations, all from
// Intl. "en-US" gives exactly the desktop's home settings.
//
//   browserLocale("de-DE", texts) -> {currencySymbol: "€", positiveCurrencyFormat: 3,
//                                     negativeCurrencyFormat: 8, thousandSeparator: ".", ...}

// The currency of the region a language tag names or implies; Intl has no lookup for it.
const REGION_CURRENCY = {
  US: 'USD', CA: 'CAD', MX: 'MXN', GB: 'GBP', IE: 'EUR', DE: 'EUR', AT: 'EUR', FR: 'EUR',
  BE: 'EUR', NL: 'EUR', LU: 'EUR', ES: 'EUR', PT: 'EUR', IT: 'EUR', FI: 'EUR', GR: 'EUR',
  CH: 'CHF', DK: 'DKK', SE: 'SEK', NO: 'NOK', PL: 'PLN', CZ: 'CZK', HU: 'HUF', AU: 'AUD',
  NZ: 'NZD', BR: 'BRL', AR: 'ARS', UY: 'UYU', PY: 'PYG', CL: 'CLP', CO: 'COP', ZA: 'ZAR',
  IN: 'INR', JP: 'JPY', CN: 'CNY', KR: 'KRW',
};

function regionOf(language) {
  try {
    return new Intl.Locale(language).maximize().region || 'US';
  } catch {
    return 'US';
  }
}

// A formatted amount as a layout of the engine's tables: "$" for the symbol, "1" for the
// number, blanks of any width as one blank. "($1,234.50)" -> "($1)", "-1.234,50 €" -> "-1 $".
function layoutOf(parts) {
  let layout = '';
  let numberSeen = false;
  for (const part of parts) {
    if (part.type === 'currency') layout += '$';
    else if (part.type === 'minusSign') layout += '-';
    else if (part.type === 'literal') layout += part.value.trim() === '' ? ' ' : part.value;
    else if (!numberSeen && ['integer', 'group', 'decimal', 'fraction'].includes(part.type)) {
      layout += '1';
      numberSeen = true;
    }
  }
  return layout;
}

function partOf(parts, type, fallback) {
  const part = parts.find((p) => p.type === type);
  return part ? part.value : fallback;
}

export function browserLocale(language, texts) {
  let tag;
  try {
    tag = Intl.getCanonicalLocales(language)[0] || 'en-US';
  } catch {
    tag = 'en-US';
  }
  const currency = REGION_CURRENCY[regionOf(tag)] || 'USD';
  const money = new Intl.NumberFormat(tag, { style: 'currency', currency, currencySign: 'accounting' });
  const positive = money.formatToParts(1234.5);
  const negative = money.formatToParts(-1234.5);
  const plain = new Intl.NumberFormat(tag, { useGrouping: true }).formatToParts(1234567.5);
  const months = new Intl.DateTimeFormat(tag, { month: 'short', timeZone: 'UTC' });
  const layoutCode = (layouts, parts) => Math.max(0, layouts.indexOf(layoutOf(parts)));
  return {
    currencySymbol: partOf(positive, 'currency', '$'),
    positiveCurrencyFormat: layoutCode(texts.positiveCurrencyLayouts, positive),
    negativeCurrencyFormat: layoutCode(texts.negativeCurrencyLayouts, negative),
    thousandSeparator: partOf(plain, 'group', ''),
    decimalSeparator: partOf(plain, 'decimal', '.'),
    monthAbbreviations: Array.from({ length: 12 }, (_, m) =>
      months.format(Date.UTC(2024, m, 15)).replace(/\.$/, '')),
  };
}
