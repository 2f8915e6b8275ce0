// The page's figures for the README (scripts/measure-web): its size compressed, the time from
// opening it to the colour question in Chromium, and the loan book's loans a second against
// amort-schedule -j 1 on the same book.
'use strict';

const { execFileSync } = require('node:child_process');
const { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } = require('node:fs');
const { tmpdir } = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const site = require('./site.js');

const openings = 5;
const bookLoans = Number(process.env.AMORT_WEB_BOOK_LOANS || 5000);

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function siteSize() {
  let plain = 0;
  let compressed = 0;
  for (const file of readdirSync(site.siteDirectory)) {
    const bytes = readFileSync(path.join(site.siteDirectory, file));
    plain += bytes.length;
    compressed += zlib.gzipSync(bytes, { level: 9 }).length;
  }
  return { plain, compressed };
}

// Milliseconds from the start of the navigation to the colour question on the screen, in a
// fresh browser context each time (nothing cached), Caps Lock reported on as soon as the page
// asks for it.
async function timeToColourQuestion(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(url);
  await site.waitForText(page, 'PRESS <CAPS LOCK> KEY');
  await site.turnCapsLockOn(page);
  const shownAt = await (await page.waitForFunction(() => {
    const buffer = window.amortTerminal.buffer.active;
    for (let y = 0; y < 25; ++y) {
      if (buffer.getLine(y).translateToString().includes('Are you using a color monitor')) {
        return performance.now();
      }
    }
    return false;
  }, { polling: 'raf' })).jsonValue();
  await context.close();
  return shownAt;
}

function randomBook(loans) {
  let state = 1986;
  const random = () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state / 2147483648;
  };
  const lines = [];
  for (let i = 0; i < loans; ++i) {
    lines.push([Math.floor(random() * 400000) + 10000, (random() * 0.15 + 0.02).toFixed(4), 30,
      Math.floor(random() * 12) + 1, 1986].join('\t'));
  }
  return lines.join('\n') + '\n';
}

async function bookInPage(browser, url, file) {
  const page = await browser.newPage();
  await page.goto(url);
  await page.select('#book-format', 'csv');
  await (await page.$('#book-file')).uploadFile(file);
  await page.waitForSelector('#book-download:not([hidden])', { timeout: 600000 });
  const status = await page.$eval('#book-status', (element) => element.textContent);
  await page.close();
  return Number(/in ([\d.]+) s/.exec(status)[1]);
}

(async () => {
  const server = await site.serveSite();
  const chrome = await site.startBrowser();
  const folder = mkdtempSync(path.join(tmpdir(), 'amort-web-measure-'));
  try {
    const size = siteSize();
    console.log(`site: ${size.plain} bytes, ${size.compressed} bytes with gzip -9, file by file`);
    const times = [];
    for (let i = 0; i < openings; ++i) {
      times.push(await timeToColourQuestion(chrome.browser, server.url));
    }
    console.log(`opening to the colour question: median ${median(times).toFixed(0)} ms of ` +
      `${openings} (${times.map((t) => t.toFixed(0)).join(', ')})`);
    const book = path.join(folder, 'book.tsv');
    writeFileSync(book, randomBook(bookLoans));
    const pageSeconds = await bookInPage(chrome.browser, server.url, book);
    const started = process.hrtime.bigint();
    execFileSync(site.amortSchedule, ['--batch', book, '--format', 'csv', '-j', '1'],
      { stdio: ['ignore', 'ignore', 'inherit'] });
    const programSeconds = Number(process.hrtime.bigint() - started) / 1e9;
    console.log(`loan book, ${bookLoans} 30-year loans to CSV: page ${pageSeconds.toFixed(2)} s ` +
      `(${(bookLoans / pageSeconds).toFixed(0)} loans/s), amort-schedule -j 1 ` +
      `${programSeconds.toFixed(2)} s (${(bookLoans / programSeconds).toFixed(0)} loans/s), ` +
      `${(pageSeconds / programSeconds).toFixed(2)}x`);
  } finally {
    await chrome.close();
    server.stop();
    rmSync(folder, { recursive: true, force: true });
  }
})();
