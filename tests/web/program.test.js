// The program in the page, as a user meets it in Chromium: the colour question, the title, a
// 30-year loan page by page against amort-schedule, the line editor, the refusals, the ends of a
// run.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const site = require('./site.js');

const pcBlue = '#0000aa';
const pcRed = '#aa0000';
const pcMagenta = '#aa00aa';
const pcGreen = '#00aa00';
const pcLightGrey = '#aaaaaa';
const pcYellow = '#ffff55';
const pcLightCyan = '#55ffff';

const payments = 360;
const rowsPerPage = 12;
const keyPrompt = '<ANY KEY> TO CONTINUE <ESC> TO QUIT';

const web = site.siteForTests();

// What the page says once the run has ended.
async function runEndText(page) {
  await page.waitForSelector('#run-end:not([hidden])');
  return page.$eval('#run-end-text', (element) => element.textContent);
}

function rowNumberText(number) {
  return String(number).padStart(4) + '   ';
}

test('the colour question, then the title in its colours and the border', async () => {
  const page = await site.openProgram(web.browser, web.url);
  const question = await site.screenRows(page);
  const displayQuestion = 'Are you using a color monitor ? (Y/N) ';
  assert.equal(question[7].slice(19, 19 + displayQuestion.length), displayQuestion);
  await site.typeLine(page, 'Y');
  const rows = await site.waitForText(page, 'PRESS <ANY KEY> TO CONTINUE');
  assert.equal(rows[8].slice(29, 50), 'AMORTIZATION SCHEDULE');
  assert.equal(rows[6].slice(24, 26), '╔═');
  assert.deepEqual(await site.cellColours(page, 9, 30), { foreground: pcYellow, background: pcBlue });
  assert.deepEqual(await site.cellColours(page, 11, 33), { foreground: pcLightCyan, background: pcBlue });
  assert.equal((await site.cellColours(page, 7, 25)).foreground, pcRed, 'the box');
  assert.equal((await site.cellColours(page, 20, 27)).foreground, pcMagenta, 'the key prompt');
  const border = await page.$eval('#border', (element) => getComputedStyle(element).backgroundColor);
  assert.equal(border, 'rgb(0, 0, 170)', 'the border is blue');
  await page.close();
});

test('a 30-year loan page by page: every row and the summary as amort-schedule gives them', async () => {
  const expected = site.runSchedule(['100000', '.10', '30', '1', '1986']).toString().split('\n');
  const summary = expected.slice(0, 2);
  const headings = expected[3];
  const scheduleRows = expected.slice(5, 5 + payments);
  const page = await site.openProgram(web.browser, web.url);
  await site.enterLoan(page, 'N');
  for (let last = rowsPerPage; last <= payments; last += rowsPerPage) {
    const rows = await site.waitForText(page, new RegExp('^' + rowNumberText(last)));
    assert.deepEqual(rows.slice(0, 2).map((row) => row.trimEnd()), summary);
    assert.equal(rows[3].trimEnd(), headings);
    const shown = rows.slice(5, 5 + rowsPerPage).map((row) => row.trimEnd());
    assert.deepEqual(shown, scheduleRows.slice(last - rowsPerPage, last), `page ending at ${last}`);
    assert.match(rows[18], /^TOT\.THIS PERIOD /);
    if (last === rowsPerPage) {
      assert.equal((await site.cellColours(page, 1, 1)).foreground, pcRed, 'the summary');
      assert.equal((await site.cellColours(page, 4, 1)).foreground, pcYellow, 'the headings');
      assert.equal((await site.cellColours(page, 6, 4)).foreground, pcLightGrey, 'a row');
      assert.equal((await site.cellColours(page, 18, 1)).foreground, pcMagenta, 'the rule');
      assert.equal((await site.cellColours(page, 19, 1)).foreground, pcGreen, 'the totals');
    }
    if (last < payments) {
      await site.waitForText(page, keyPrompt);
      await page.keyboard.press('Space');
    }
  }
  const lastPage = await site.screenRows(page);
  assert.equal(lastPage[16].slice(51, 60), '     0.00', 'the last row pays the loan off');
  assert.equal((await site.cellColours(page, 17, 4)).foreground, pcLightCyan, 'the last row');
  await site.waitForText(page, 'DO YOU WANT ANOTHER LOAN ? (Y/N)');
  await site.typeLine(page, 'N');
  assert.equal(await runEndText(page), 'The run has ended.');
  await page.close();
});

// The answer field of the amount prompt after the keys, as the summary then shows the amount.
test('the line editor: insert, arrows, End, Backspace, Del and Esc', async () => {
  const page = await site.openProgram(web.browser, web.url);
  await site.toLoanEntry(page);
  await site.waitForText(page, 'ENTER AMOUNT OF LOAN ->');
  await site.typeLine(page, '999', false);
  await page.keyboard.press('Escape'); // the line starts again
  await site.typeLine(page, '2500', false);
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('Insert');
  await site.typeLine(page, '1', false); // 25100
  await page.keyboard.press('End'); // and out of insert mode
  await page.keyboard.press('Backspace'); // 2510
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('Delete'); // 250
  await site.typeLine(page, '7', false); // 257, written over the 0
  await page.keyboard.press('Enter');
  await site.waitForText(page, 'ENTER ANNUAL INTEREST RATE ->');
  for (const answer of ['.12', '1', '1', '1986', 'N']) {
    await page.keyboard.type(answer);
    await page.keyboard.press('Enter');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const rows = await site.waitForText(page, 'AMOUNT OF LOAN  -> ');
  const expected = site.runSchedule(['257', '.12', '1', '1', '1986']).toString().split('\n');
  assert.equal(rows[0].trimEnd(), expected[0]);
  await page.close();
});

test('"?Redo from start" for an answer that is not a number', async () => {
  const page = await site.openProgram(web.browser, web.url);
  await site.toLoanEntry(page);
  await site.waitForText(page, 'ENTER AMOUNT OF LOAN ->');
  await site.typeLine(page, '12x');
  const rows = await site.waitForText(page, '?Redo from start');
  assert.ok(rows.some((row) => row.startsWith('ENTER AMOUNT OF LOAN ->')), rows.join('\n'));
  await page.close();
});

// The tones the page starts, by their frequency, recorded by the test in the page.
async function recordTones(page) {
  await page.evaluateOnNewDocument(() => {
    const started = [];
    const start = OscillatorNode.prototype.start;
    OscillatorNode.prototype.start = function startAndRecord(...args) {
      started.push(this.frequency.value);
      return start.apply(this, args);
    };
    Object.defineProperty(window, 'testTones', { value: started });
  });
}

for (const [month, beeps] of [['13', 1], ['FOO', 2]]) {
  test(`an invalid month (${month}) beeps ${beeps} time(s) and starts the loan entry again`, async () => {
    const refusal = site.runSchedule(['1000', '.1', '1', month, '1986'], undefined, true);
    assert.equal(refusal.status, 2, 'amort-schedule refuses the month too');
    const page = await site.openProgram(web.browser, web.url, recordTones);
    await site.toLoanEntry(page);
    await site.answerPrompts(page, [['ENTER AMOUNT OF LOAN ->', '1000'],
      ['ENTER ANNUAL INTEREST RATE ->', '.1'], ['ENTER TERM IN YEARS ->', '1'],
      ['MONTH OF FIRST PAYMENT ->', month]]);
    await page.waitForFunction(() => {
      const first = window.amortTerminal.buffer.active;
      let text = '';
      for (let y = 0; y < 25; ++y) {
        text += first.getLine(y).translateToString(true) + '\n';
      }
      return text.includes('ENTER AMOUNT OF LOAN ->') && !text.includes('MONTH OF FIRST PAYMENT');
    }, { timeout: 10000 });
    await page.waitForFunction((count) => window.testTones.length >= count, { timeout: 10000 }, beeps);
    assert.deepEqual(await page.evaluate(() => window.testTones), Array(beeps).fill(800));
    await page.close();
  });
}

test('Esc at the page prompt, then Esc again, ends the run', async () => {
  const page = await site.openProgram(web.browser, web.url);
  await site.enterLoan(page, 'N');
  await site.waitForText(page, keyPrompt);
  await page.keyboard.press('Escape');
  await new Promise((resolve) => setTimeout(resolve, 200));
  await page.keyboard.press('Escape');
  assert.equal(await runEndText(page), 'The run has ended.');
  await page.click('#start-again');
  await site.waitForText(page, 'PRESS <CAPS LOCK> KEY');
  await page.close();
});

test('a fatal error stays readable on the screen, and the page says how the run ended', async () => {
  const page = await site.openProgram(web.browser, web.url);
  await site.enterLoan(page, 'N', '0');
  const rows = await site.waitForText(page, 'Division by zero in line 510');
  assert.ok(rows.some((row) => row.includes('Division by zero in line 510')));
  assert.equal(await runEndText(page), 'The run ended with the error report on the screen.');
  await page.close();
});

test('Ctrl-C is the break: "*Break*" and the end of the run', async () => {
  const page = await site.openProgram(web.browser, web.url);
  await page.keyboard.down('Control');
  await page.keyboard.press('c');
  await page.keyboard.up('Control');
  const rows = await site.waitForText(page, '*Break*');
  assert.ok(rows.some((row) => row.includes('*Break*')));
  assert.equal(await runEndText(page), 'The run was broken off (*Break*).');
  await page.close();
});
