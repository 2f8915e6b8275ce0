// What the page's tests share: the site served on 127.0.0.1 by python3's http.server, Debian's
// chromium driven by puppeteer-core, and the xterm.js screen read back as rows of text and
// colours.
'use strict';

const { spawn, spawnSync, execFileSync } = require('node:child_process');
const { mkdtempSync, readdirSync, rmSync } = require('node:fs');
const { tmpdir } = require('node:os');
const path = require('node:path');
const test = require('node:test');
// From the build's npm tree (NODE_PATH), as package-lock.json pins it.
const puppeteer = require('puppeteer-core');

const siteDirectory = process.env.AMORT_WEB_SITE;
const amortSchedule = process.env.AMORT_PROGRAM_AMORT_SCHEDULE;

// The static server of the site, on a free port of 127.0.0.1; stopped by stop().
async function serveSite() {
  const server = spawn('python3', ['-u', '-m', 'http.server', '-b', '127.0.0.1', '-d', siteDirectory, '0'],
    { stdio: ['ignore', 'pipe', 'ignore'] });
  const port = await new Promise((resolve, reject) => {
    let seen = '';
    server.stdout.on('data', (chunk) => {
      seen += chunk;
      const match = /port (\d+)/.exec(seen);
      if (match) {
        resolve(Number(match[1]));
      }
    });
    server.on('exit', () => reject(new Error('http.server ended: ' + seen)));
  });
  return { url: `http://127.0.0.1:${port}/`, stop: () => server.kill() };
}

function chromiumPath() {
  return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'])
    .toString().trim();
}

// Debian's chromium, headless, with a profile of its own that is removed at close().
async function startBrowser() {
  const profile = mkdtempSync(path.join(tmpdir(), 'amort-web-profile-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) {
    args.push('--no-sandbox'); // chromium refuses to run as root with its sandbox
  }
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args,
    userDataDir: profile });
  return {
    browser,
    async close() {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// The site and a browser for the tests of one file: served and started before them, ended after
// them. The object's `url` and `browser` are set once the tests run.
function siteForTests() {
  const web = { url: '', browser: null };
  let server;
  let chrome;
  test.before(async () => {
    server = await serveSite();
    chrome = await startBrowser();
    web.url = server.url;
    web.browser = chrome.browser;
  });
  test.after(async () => {
    await chrome.close();
    server.stop();
  });
  return web;
}

// The 25 rows of the screen as text (80 characters each).
async function screenRows(page) {
  return page.evaluate(() => {
    const buffer = window.amortTerminal.buffer.active;
    const rows = [];
    for (let y = 0; y < 25; ++y) {
      rows.push(buffer.getLine(y).translateToString(false));
    }
    return rows;
  });
}

// Waits until some row holds `text` (a string or a RegExp); the rows then.
async function waitForText(page, text, timeout = 10000) {
  const pattern = typeof text === 'string' ? text : text.source;
  const isRegExp = typeof text !== 'string';
  await page.waitForFunction((wanted, regExp) => {
    const buffer = window.amortTerminal.buffer.active;
    for (let y = 0; y < 25; ++y) {
      const row = buffer.getLine(y).translateToString(false);
      if (regExp ? new RegExp(wanted).test(row) : row.includes(wanted)) {
        return true;
      }
    }
    return false;
  }, { timeout, polling: 20 }, pattern, isRegExp);
  return screenRows(page);
}

// The foreground and background of the cell at `row`, `column` (1-based) as "#rrggbb".
async function cellColours(page, row, column) {
  return page.evaluate((y, x) => {
    const cell = window.amortTerminal.buffer.active.getLine(y - 1).getCell(x - 1);
    const hex = (value) => '#' + value.toString(16).padStart(6, '0');
    return { foreground: hex(cell.getFgColor()), background: hex(cell.getBgColor()) };
  }, row, column);
}

// Caps Lock turned on, as the key event of the Caps Lock key reports it.
async function turnCapsLockOn(page) {
  await page.evaluate(() => {
    const target = document.querySelector('#screen textarea');
    for (const type of ['keydown', 'keyup']) {
      target.dispatchEvent(new KeyboardEvent(type, { key: 'CapsLock', code: 'CapsLock',
        modifierCapsLock: true, bubbles: true, cancelable: true }));
    }
  });
}

// Loads the site in `page` and waits until the program asks for Caps Lock.
async function loadSite(page, url) {
  await page.goto(url);
  await waitForText(page, 'PRESS <CAPS LOCK> KEY');
}

// A page of the site with the program waiting at the colour question; `prepare(page)` runs before
// the site loads.
async function openProgram(browser, url, prepare = async () => {}) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 900 });
  await prepare(page);
  await loadSite(page, url);
  await turnCapsLockOn(page);
  await waitForText(page, 'Are you using a color monitor ? (Y/N)');
  return page;
}

// Types `text` (then Enter when `enter`) at the focused program.
async function typeLine(page, text, enter = true) {
  await page.keyboard.type(text, { delay: 5 });
  if (enter) {
    await page.keyboard.press('Enter');
  }
}

// Each answer typed once its prompt shows: [prompt, answer] pairs.
async function answerPrompts(page, answers) {
  for (const [prompt, answer] of answers) {
    await waitForText(page, prompt);
    await typeLine(page, answer);
  }
}

// From the colour question (a colour monitor) past the title to the loan entry.
async function toLoanEntry(page) {
  await typeLine(page, 'Y');
  await waitForText(page, 'PRESS <ANY KEY> TO CONTINUE');
  await page.keyboard.press('Space');
}

// The loan of 100000 at `rate` for 30 years from January 1986, as typed at the prompts.
async function enterLoan(page, printerAnswer, rate = '.10') {
  await toLoanEntry(page);
  const answers = [
    ['ENTER AMOUNT OF LOAN ->', '100000'],
    ['ENTER ANNUAL INTEREST RATE ->', rate],
    ['ENTER TERM IN YEARS ->', '30'],
    ['MONTH OF FIRST PAYMENT ->', '1'],
    ['....OTHERWISE ENTER ALL 4 DIGITS OF YEAR', '1986'],
    ['TRANSFER TO PRINTER (Y/N)', printerAnswer],
  ];
  await answerPrompts(page, answers);
}

// A run of amort-schedule: its standard output as bytes; with `withStatus` the output and the
// exit status, whatever the status.
function runSchedule(args, input, withStatus = false) {
  const result = spawnSync(amortSchedule, args, { input, maxBuffer: 1 << 30 });
  if (!withStatus && result.status !== 0) {
    throw new Error(`amort-schedule ${args.join(' ')}: status ${result.status} ${result.stderr}`);
  }
  return withStatus ? { output: result.stdout, status: result.status } : result.stdout;
}

// Waits until the browser's download `file` is there.
async function waitForFile(file) {
  for (let tries = 0; tries < 200; ++tries) {
    if (readdirSync(path.dirname(file)).includes(path.basename(file))) {
      return;
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`no download ${file}`);
}

module.exports = {
  siteDirectory, amortSchedule, serveSite, startBrowser, siteForTests, screenRows, waitForText,
  cellColours, turnCapsLockOn, loadSite, openProgram, typeLine, answerPrompts, toLoanEntry,
  enterLoan, runSchedule, waitForFile,
};
