// The page itself: nothing loaded from elsewhere, a strict Content-Security-Policy that nothing
// breaks, the version and the licence, the screen scaled to the window at 80x25, and the page
// working offline once loaded.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const site = require('./site.js');

const web = site.siteForTests();

test('a strict Content-Security-Policy, nothing from elsewhere, no error in the console', async () => {
  const page = await web.browser.newPage();
  const requests = [];
  const problems = [];
  page.on('request', (request) => requests.push(request.url()));
  page.on('console', (message) => {
    if (message.type() === 'error') {
      problems.push(message.text());
    }
  });
  page.on('pageerror', (error) => problems.push(error.message));
  await site.loadSite(page, web.url);
  await site.turnCapsLockOn(page);
  await site.typeLine(page, 'Y');
  await site.waitForText(page, 'PRESS <ANY KEY> TO CONTINUE');

  const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]',
    (meta) => meta.content);
  assert.match(policy, /default-src 'none'/);
  assert.match(policy, /script-src 'self' 'wasm-unsafe-eval';/);
  assert.doesNotMatch(policy, /unsafe-inline|'unsafe-eval'|https?:|\*/);
  assert.equal(await page.$$eval('script:not([src])', (scripts) => scripts.length), 0,
    'no inline script');
  assert.deepEqual(requests.filter((url) => !url.startsWith(web.url)), []);
  assert.deepEqual(problems, []);
  await page.close();
});

test('the page gives tests its xterm.js Terminal as window.amortTerminal, and nothing else', async () => {
  const page = await web.browser.newPage();
  await page.goto(web.url + 'LICENSE.txt'); // a page of the same origin without scripts
  const blank = new Set(await page.evaluate(() => Object.keys(window)));
  await site.loadSite(page, web.url);
  // Puppeteer's own bindings are not the page's.
  const added = (await page.evaluate(() => Object.keys(window)))
    .filter((name) => !blank.has(name) && !/ariaQuerySelector/.test(name));
  // The libraries' own names: xterm.js, its canvas renderer and the program's module factory.
  const libraries = ['Terminal', 'CanvasAddon', 'createAmort'];
  assert.deepEqual(added.filter((name) => !libraries.includes(name)), ['amortTerminal']);
  assert.equal(await page.evaluate(() => window.amortTerminal instanceof Terminal), true);
  await page.close();
});

test('the version and the licence are shown', async () => {
  const version = /^amort-schedule (\S+)$/m.exec(site.runSchedule(['--version']).toString())[1];
  const page = await web.browser.newPage();
  await page.goto(web.url);
  const footer = await page.$eval('footer', (element) => element.textContent);
  assert.match(footer, new RegExp(`amort ${version.replace(/\./g, '\\.')} `));
  assert.match(footer, /MIT licence, © the amort developers/);
  const licence = await page.goto(web.url + 'LICENSE.txt');
  assert.equal(licence.status(), 200);
  assert.match(await licence.text(), /^MIT License[\s\S]*the amort developers[\s\S]*Permission is hereby granted/);
  await page.close();
});

test('the screen is scaled to the window and stays 80 by 25', async () => {
  const page = await web.browser.newPage();
  for (const [width, height] of [[800, 600], [1600, 1000], [420, 900]]) {
    await page.setViewport({ width, height });
    await site.loadSite(page, web.url);
    const shown = await page.evaluate(() => {
      const screen = document.querySelector('#screen .xterm-screen').getBoundingClientRect();
      return { width: screen.width, height: screen.height, columns: window.amortTerminal.cols,
        rows: window.amortTerminal.rows };
    });
    assert.equal(shown.columns, 80);
    assert.equal(shown.rows, 25);
    assert.ok(shown.width <= width, `${shown.width} fits in ${width}`);
    assert.ok(shown.width >= Math.min(width, height * 1.4) * 0.6,
      `${shown.width} fills much of ${width}x${height}`);
  }
  await page.close();
});

test('offline once loaded: the page and the program come from the cache', async () => {
  const page = await web.browser.newPage();
  await page.goto(web.url);
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
  });
  await site.waitForText(page, 'PRESS <CAPS LOCK> KEY');
  await page.setOfflineMode(true);
  await page.reload();
  await site.waitForText(page, 'PRESS <CAPS LOCK> KEY');
  await site.turnCapsLockOn(page);
  await site.waitForText(page, 'Are you using a color monitor ? (Y/N)');
  await page.setOfflineMode(false);
  await page.close();
});
