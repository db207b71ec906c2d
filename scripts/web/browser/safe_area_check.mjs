// Boots the WebAssembly build in Debian's headless Chromium as a phone with a notch and a home bar
// (390x844 CSS pixels at density 3, safe-area insets 47 at the top and 34 at the bottom), waits
// for the main menu and saves a screenshot; fails unless the page measured those insets for the
// game.
//   node safe_area_check.mjs [--site DIR] [--shot FILE] [--timeout SECONDS]
import { mkdir } from 'node:fs/promises';
import { dirname, resolve } from 'node:path';
import { serve, launch, option, siteOption, menuLine } from './common.mjs';

const site = siteOption();
const shot = resolve(option('--shot', '/tmp/skydrop-web/web_notch_menu.png'));
const timeoutMs = Number(option('--timeout', '90')) * 1000;
const insets = { top: 47, right: 0, bottom: 34, left: 0 };

const server = await serve(site);
const address = `http://127.0.0.1:${server.address().port}/skydrop.html`;
const browser = await launch();
let exitCode = 1;
try {
  const context = await browser.newContext({
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
  });
  const page = await context.newPage();
  // What a notched phone's browser reports through env(safe-area-inset-*).
  const devtools = await context.newCDPSession(page);
  await devtools.send('Emulation.setSafeAreaInsetsOverride', { insets });
  await page.goto(address);
  await page.waitForEvent('console', {
    predicate: (message) => message.text().includes(menuLine), timeout: timeoutMs,
  });
  await page.waitForTimeout(2000);  // the menu fades in
  const measured = await page.evaluate(() => Module.safeAreaInsets);
  await mkdir(dirname(shot), { recursive: true });
  await page.screenshot({ path: shot });
  const expected = [insets.top, insets.right, insets.bottom, insets.left];
  if (JSON.stringify(measured) === JSON.stringify(expected)) exitCode = 0;
  console.log(JSON.stringify({ address, expected, measured, screenshot: shot }, null, 1));
} finally {
  await browser.close();
  server.close();
}
process.exit(exitCode);
