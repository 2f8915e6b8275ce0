// The loan book: 2,000 seeded mixed lines chosen in the page give the bytes amort-schedule gives
// for them, as CSV and as JSON Lines, from TSV and from CSV input.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { mkdtempSync, readFileSync, rmSync, writeFileSync } = require('node:fs');
const { tmpdir } = require('node:os');
const path = require('node:path');
const site = require('./site.js');

const lineCount = 2000;

// A small seeded generator (mulberry32), so that every run tests the same lines.
function randomFrom(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Mostly loans, short and long, at rates and terms of every kind; among them the lines that hold
// none: months that are not months, answers that are not numbers, a rate of 0, the wrong number
// of fields, comments and blank lines.
function mixedLoans(seed) {
  const random = randomFrom(seed);
  const pick = (choices) => choices[Math.floor(random() * choices.length)];
  const amount = () => pick([String(Math.floor(random() * 500000) + 100),
    (random() * 90000).toFixed(2), '1e5', '25000', '-5000', '12x', '']);
  const rate = () => pick([(random() * 0.2).toFixed(4), '.10', '.095', '0', '1.5', '.07']);
  const years = () => pick([String(Math.floor(random() * 30) + 1), '2.5', '30', '0.5', '40']);
  const month = () => pick([String(Math.floor(random() * 12) + 1), 'JAN', 'DECEMBER', 'jun',
    '13', '2.5', 'FOO', '0']);
  const year = () => pick(['1986', '2026', '1999', '86', '', '20000']);
  const lines = [];
  while (lines.length < lineCount) {
    const kind = random();
    if (kind < 0.03) {
      lines.push('# a comment');
    } else if (kind < 0.05) {
      lines.push('');
    } else if (kind < 0.07) {
      lines.push([amount(), rate()].join('\t'));
    } else {
      lines.push([amount(), rate(), years(), month(), year()].join('\t'));
    }
  }
  return lines.join('\n') + '\n';
}

function asCsv(tsv) {
  const quote = (field) => (/[",]/.test(field) ? `"${field.replace(/"/g, '""')}"` : field);
  const rows = tsv.split('\n').filter((line) => line !== '' && !line.startsWith('#'));
  return ['amount,rate,years,month,year']
    .concat(rows.map((line) => line.split('\t').map(quote).join(','))).join('\n') + '\n';
}

const web = site.siteForTests();
let folder;

// The progress the loan book's worker reports, recorded by the test in the page as it comes.
async function recordProgress(page) {
  await page.evaluateOnNewDocument(() => {
    const reported = [];
    const PageWorker = window.Worker;
    window.Worker = function RecordingWorker(...args) {
      const worker = new PageWorker(...args);
      worker.addEventListener('message', ({ data }) => {
        if (data.progress !== undefined) {
          reported.push(data.progress);
        }
      });
      return worker;
    };
    Object.defineProperty(window, 'testProgress', { value: reported });
  });
}

test.before(() => {
  folder = mkdtempSync(path.join(tmpdir(), 'amort-web-loanbook-'));
});
test.after(() => {
  rmSync(folder, { recursive: true, force: true });
});

// The file given to the page: chosen in its file chooser, or dropped on the loan book.
async function giveFile(page, file, way) {
  if (way === 'choose') {
    await (await page.$('#book-file')).uploadFile(file);
    return;
  }
  const bytes = readFileSync(file).toString('base64');
  await page.evaluate((name, base64) => {
    const data = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const transfer = new DataTransfer();
    transfer.items.add(new File([data], name));
    const zone = document.getElementById('book-drop');
    zone.dispatchEvent(new DragEvent('dragover', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    zone.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, path.basename(file), bytes);
}

// The book computed in the page and downloaded; its bytes and the page's exit status.
async function computeInPage(file, input, format, way) {
  const page = await web.browser.newPage();
  await recordProgress(page);
  await page.goto(web.url);
  const downloads = mkdtempSync(path.join(folder, 'downloads-'));
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.select('#book-input', input);
  await page.select('#book-format', format);
  await giveFile(page, file, way);
  await page.waitForSelector('#book-download:not([hidden])', { timeout: 60000 });
  const name = await page.$eval('#book-download', (link) => link.download);
  const status = await page.$eval('#book-status', (element) => element.dataset.exitStatus);
  const progress = await page.evaluate(() => window.testProgress);
  await page.click('#book-download');
  const downloaded = path.join(downloads, name);
  await site.waitForFile(downloaded);
  await page.close();
  return { bytes: readFileSync(downloaded), status: Number(status), progress };
}

const cases = [
  { input: 'tsv', format: 'csv', way: 'choose' },
  { input: 'tsv', format: 'json', way: 'drop' },
  { input: 'csv', format: 'json', way: 'choose' },
  { input: 'csv', format: 'csv', way: 'drop' },
];

for (const { input, format, way } of cases) {
  test(`a loan book of ${lineCount} mixed lines, ${input} to ${format}, ${way === 'drop' ? 'dropped' : 'chosen'}, as amort-schedule gives it`, async () => {
    const tsv = mixedLoans(20261225);
    const book = path.join(folder, `loans.${input}`);
    writeFileSync(book, input === 'csv' ? asCsv(tsv) : tsv);
    const expected = site.runSchedule(['--batch', book, '--input', input, '--format', format, '-j', '1'],
      undefined, true);
    const got = await computeInPage(book, input, format, way);
    assert.equal(got.status, expected.status, 'the exit status');
    assert.equal(got.bytes.length, expected.output.length);
    assert.ok(got.bytes.equals(expected.output), 'the same bytes');
    const size = readFileSync(book).length;
    assert.ok(got.progress.length >= Math.ceil(size / 65536), `progress as it read: ${got.progress}`);
    assert.deepEqual(got.progress, [...got.progress].sort((a, b) => a - b), 'never backwards');
    assert.equal(Math.max(...got.progress), size, 'the whole book read');
    assert.match(expected.output.toString(), format === 'csv' ? /^\d+,error,invalid month,/m
      : /"error":"invalid month"/, 'error records among them');
  });
}
