// The site served (by nginx with the page's own configuration) and a headless chromium
// launched for the tests of one file, both closed after them: session.server.url,
// session.chromium.browser.
import { after, before } from 'node:test';
import { launch } from './browser.mjs';
import { serveSite } from './nginx.mjs';

export function siteAndBrowser() {
  const session = { server: null, chromium: null };
  before(async () => {
    session.server = await serveSite();
    session.chromium = await launch();
  });
  after(async () => {
    await session.chromium?.close();
    await session.server?.close();
  });
  return session;
}
