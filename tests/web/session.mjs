// The site served and a headless chromium launched for the tests of one file, both closed
// after them: session.server.url, session.chromium.browser.
import { after, before } from 'node:test';
import { launch, serveSite } from './browser.mjs';

export function siteAndBrowser() {
  const session = { server: null, chromium: null };
  before(async () => {
    session.server = await serveSite();
    session.chromium = await launch();
  });
  after(async () => {
    await session.chromium?.close();
    session.server?.close();
  });
  return session;
}
