// A printed loan in the page: the print view's sheets, the downloaded printer bytes and the PDF
// of the browser's print, each against amort-schedule --format printer.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const { mkdtempSync, readFileSync, rmSync, writeFileSync } = require('node:fs');
const { tmpdir } = require('node:os');
const path = require('node:path');
const site = require('./site.js');

const web = site.siteForTests();
let folder;

test.before(() => {
  folder = mkdtempSync(path.join(tmpdir(), 'amort-web-printing-'));
});
test.after(() => {
  rmSync(folder, { recursive: true, force: true });
});

// The sheets a line printer prints from the bytes: ESC and the byte after it are commands, a
// form feed ends a sheet, CR LF ends a line. Each sheet's lines without trailing blanks, and no
// blank lines after its last printed one.
function sheetsOf(bytes) {
  const text = bytes.toString('latin1').replace(/\x1b[\s\S]/g, '');
  const sheets = text.split('\f').map((sheet) => {
    const lines = sheet.split('\r\n').map((line) => line.trimEnd());
    while (lines.length > 0 && lines[lines.length - 1] === '') {
      lines.pop();
    }
    return lines;
  });
  return sheets.filter((lines) => lines.length > 0);
}

async function printTheLoan(page) {
  await site.enterLoan(page, 'Y');
  await site.waitForText(page, 'DO YOU WANT ANOTHER LOAN ? (Y/N)', 30000);
  await page.waitForSelector('#printout:not([hidden]) .sheet');
}

test('a printed loan: the print view, the printer bytes and the PDF of the page', async () => {
  const printerBytes = site.runSchedule(['--format', 'printer', '100000', '.10', '30', '1', '1986']);
  const expected = sheetsOf(printerBytes);
  const page = await site.openProgram(web.browser, web.url);
  await printTheLoan(page);

  const shown = await page.$$eval('#sheets .sheet', (sheets) => sheets.map((sheet) => sheet.textContent));
  const shownSheets = shown.map((text) => {
    const lines = text.split('\n').map((line) => line.trimEnd());
    while (lines.length > 0 && lines[lines.length - 1] === '') {
      lines.pop();
    }
    return lines;
  });
  assert.equal(shownSheets.length, expected.length, 'a sheet per form feed');
  assert.deepEqual(shownSheets, expected);

  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
  await page.click('#download-printout');
  const downloaded = path.join(folder, 'amort-printout.txt');
  await site.waitForFile(downloaded);
  assert.ok(readFileSync(downloaded).equals(printerBytes), 'the printer bytes as downloaded');

  const pdf = path.join(folder, 'printout.pdf');
  writeFileSync(pdf, await page.pdf({ format: 'A4', preferCSSPageSize: true }));
  const pages = execFileSync('pdftotext', ['-layout', pdf, '-']).toString().split('\f');
  pages.pop();
  assert.equal(pages.length, expected.length, 'a PDF page per sheet');
  const words = (lines) => lines.map((line) => line.trim().replace(/\s+/g, ' ')).filter((line) => line);
  pages.forEach((pageText, index) => {
    assert.deepEqual(words(pageText.split('\n')), words(expected[index]), `PDF page ${index + 1}`);
  });
  await page.close();
});
