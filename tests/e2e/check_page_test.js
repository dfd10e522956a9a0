#!/usr/bin/env node
// Browser test of the check in a browser page (dist/tarnwick-check.html), opened from disk in
// headless Chromium, against the native `tarnwick-sim check`: every file of the bad-config corpus
// and every case of tests/data/config_mistakes.json is dropped on the page (its bytes, under its
// name), and each text case is pasted too; the page must show what the program prints for the
// same file (`check --json NAME` and `check NAME` in the file's folder) or the same text on
// standard input (`check -`), text for text: the verdict, what the server does with a refused
// file, the problems and the advice beside them, the warnings, the notes, how many of each the
// check leaves out, the offered IgnoreDinos entries, the whole JSON document and the whole text.
// A dropped file over the size limit is refused with the program's sentence; a list longer than
// the check lists shows the lines it lists and how many more; the catalog search shows what
// `classes --json WORDS` finds; a copy button copies its entry. The page makes no request, runs
// nothing but its own script (content security policy by hash), and logs no error; at 600 and
// 1400 px every text is 11 px or more, nothing needs sideways scrolling, and paths break only
// after / or . Screenshots go to OUT_DIR: check-600.png and check-1400.png
// (docs/check_page_600.png and docs/check_page_1400.png are copies).
//
//   node check_page_test.js PATH/TO/tarnwick-sim PATH/TO/tarnwick-check.html OUT_DIR
//   node check_page_test.js --measure PAGE.html [TIMES]   (size, time to ready, first answer)
//
// Exit status 0 when every check passed.

'use strict';

const assert = require('assert');
const { execFile } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { launch, TIMEOUT_MS } = require('./chromium');

const SOURCE = path.join(__dirname, '..', '..');
const CORPUS = path.join(SOURCE, 'tests', 'data', 'bad_configs');
const MISTAKES = path.join(SOURCE, 'tests', 'data', 'config_mistakes.json');
const MAX_INPUT_BYTES = 64 * 1024 * 1024;  // sim/text/input_file.h
// Words searched in the catalog: a name, two words, a folder, a path, one that finds nothing.
const SEARCHES = ['rex', 'tek rex', 'Aberration', '/Game/PrimalEarth/Dinos/Dodo', 'zzzz'];
const SPAWNS = 4;  // native checks run at once

// The native program's answer: its exit status, standard output and standard error.
function run(sim, args, cwd, input) {
  return new Promise((resolve, reject) => {
    const child = execFile(sim, args, { cwd, encoding: 'buffer', maxBuffer: 1 << 28 },
      (error, stdout, stderr) => {
        if (error && typeof error.code !== 'number') return reject(error);
        resolve({ exit: error ? error.code : 0, out: stdout.toString('utf8'),
          err: stderr.toString('utf8') });
      });
    // A check of a file never reads standard input, and may be gone before it is written.
    child.stdin.on('error', () => {});
    child.stdin.end(input === undefined ? '' : input);
  });
}

// What `check` says of one case, as JSON and as text (standard output, then standard error).
async function native(sim, c) {
  const args = c.file ? [path.basename(c.file)] : ['-'];
  const cwd = c.file ? path.dirname(c.file) : os.tmpdir();
  const json = await run(sim, ['check', '--json', ...args], cwd, c.text);
  const text = await run(sim, ['check', ...args], cwd, c.text);
  assert.strictEqual(json.exit, text.exit, `${c.name}: exit with and without --json`);
  return { exit: json.exit, json: json.out, text: text.out + text.err,
    entry: JSON.parse(json.out).files[0] };
}

// What `check` says of the files of one folder, all given at once (one program run for hundreds
// of files): each file's entry of the JSON document, and its part of the text (its lines on
// standard output, or for a file that cannot be read its line on standard error).
async function nativeAll(sim, folder, names) {
  const json = await run(sim, ['check', '--json', ...names], folder);
  const text = await run(sim, ['check', ...names], folder);
  const entries = JSON.parse(json.out).files;
  const blocks = text.out.split(/^(?=\S)/m);  // each file's lines start with "NAME:"
  const errors = text.err.split(/^/m);
  return entries.map((entry, i) => {
    assert.strictEqual(entry.file, names[i]);
    const part = entry.error !== undefined ? errors.shift() : blocks.shift();
    assert.ok(part.startsWith(entry.error !== undefined ? 'tarnwick-sim: ' : `${names[i]}:\n`),
      `${names[i]}: its part of the text`);
    return { exit: null, json: null, text: part, entry };
  });
}

// Runs `work` over `items`, `width` at a time, keeping their order.
async function pool(items, width, work) {
  const results = new Array(items.length);
  let next = 0;
  const worker = async () => {
    while (next < items.length) {
      const i = next++;
      results[i] = await work(items[i]);
    }
  };
  await Promise.all(Array.from({ length: width }, worker));
  return results;
}

// The cases to drop: the corpus as it is, and each mistake as config.json in a folder of its own.
function dropCases(scratch) {
  const corpus = fs.readdirSync(CORPUS).sort()
    .map((name) => ({ name, file: path.join(CORPUS, name) }));
  const mistakes = JSON.parse(fs.readFileSync(MISTAKES, 'utf8')).map((m, i) => {
    const folder = path.join(scratch, `mistake-${i}`);
    fs.mkdirSync(folder);
    const file = path.join(folder, 'config.json');
    fs.writeFileSync(file, m.bytes_hex !== undefined ? Buffer.from(m.bytes_hex, 'hex') : m.text);
    return { name: `mistake "${m.mistake}"`, file, mistake: m };
  });
  return { corpus, mistakes };
}

async function open(browser, file) {
  const context = await browser.newContext({ permissions: ['clipboard-read', 'clipboard-write'] });
  const page = await context.newPage();
  page.setDefaultTimeout(TIMEOUT_MS);
  const url = 'file://' + path.resolve(file);
  const problems = [];
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('request', (r) => { if (r.url() !== url) problems.push(`request: ${r.url()}`); });
  page.on('requestfailed', (r) => problems.push(`failed request: ${r.url()}`));
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForSelector('body[data-ready="true"]');
  return { page, problems, close: () => context.close() };
}

// What the page shows of each result.
function readResults(page) {
  return page.evaluate(() => Array.from(document.querySelectorAll('#results .result'), (a) => {
    const texts = (selector) => Array.from(a.querySelectorAll(selector), (e) => e.textContent);
    return {
      verdict: a.dataset.verdict,
      exit: Number(a.dataset.exit),
      file: a.querySelector('.file').textContent,
      line: a.querySelector('.verdict').textContent,
      reason: a.querySelector('.reason .text')?.textContent ?? null,
      consequences: texts('.consequences li'),
      problems: texts('.problems .problem'),
      advice: Array.from(a.querySelectorAll('.problems li'),
        (li) => li.querySelector('.advice')?.textContent ?? ''),
      more: Object.fromEntries(Array.from(a.querySelectorAll('.more'),
        (p) => [p.dataset.list, Number(p.dataset.count)])),
      warnings: texts('.warnings li'),
      notes: texts('.notes li'),
      offered: texts('.offered code'),
      json: a.querySelector('.as-json').textContent,
      text: a.querySelector('.as-text').textContent,
    };
  }));
}

const generation = (page) => page.evaluate(() => Number(document.getElementById('results')
  .dataset.generation || 0));

async function waitForAnswer(page, before) {
  await page.waitForFunction((n) => Number(document.getElementById('results').dataset.generation
    || 0) > n, before);
  return readResults(page);
}

// The page's result for one file against the program's output for it: the entry of the JSON
// document, the text, and the whole document and exit status where the program checked the file
// alone.
function compare(name, r, expected) {
  const doc = JSON.parse(r.json);
  assert.strictEqual(doc.files.length, 1, `${name}: one file in the document`);
  assert.strictEqual(JSON.stringify(doc.files[0]), JSON.stringify(expected.entry),
    `${name}: the file's entry of the JSON document`);
  assert.strictEqual(r.exit, doc.exit, `${name}: exit status as the document gives it`);
  if (expected.json !== null) {
    assert.strictEqual(r.json, expected.json, `${name}: the JSON document`);
    assert.strictEqual(r.exit, expected.exit, `${name}: exit status`);
  }
  assert.strictEqual(r.text, expected.text, `${name}: the text`);
  const file = expected.entry;
  assert.strictEqual(r.file, file.file, `${name}: file`);
  if (file.error !== undefined) {
    assert.strictEqual(r.verdict, 'error', `${name}: verdict`);
    assert.strictEqual(r.line, file.error, `${name}: why it cannot be read`);
    return;
  }
  assert.strictEqual(r.verdict, file.verdict, `${name}: verdict`);
  assert.strictEqual(r.line, file.verdict_line, `${name}: verdict line`);
  const logged = file.verdict === 'refused' && !file.problems.length ? file.reason : null;
  assert.strictEqual(r.reason, logged, `${name}: what the plugin logs`);
  for (const key of ['consequences', 'problems', 'advice', 'warnings', 'notes', 'offered']) {
    assert.deepStrictEqual(r[key], file[key], `${name}: ${key}`);
  }
  for (const key of ['problems', 'warnings', 'notes']) {
    assert.strictEqual(r.more[key] ?? 0, file[`more_${key}`], `${name}: how many more ${key}`);
  }
}

// Drops the files on the page, a batch at a time (the page checks each file of a drop on its
// own), and compares each result with `expected`; returns the number compared.
async function checkDrops(page, cases, expected, failures) {
  const batch = 40;
  for (let start = 0; start < cases.length; start += batch) {
    const some = cases.slice(start, start + batch);
    const before = await generation(page);
    await page.setInputFiles('#file', some.map((c) => c.file));
    const shown = await waitForAnswer(page, before);
    if (shown.length !== some.length) {
      failures.push(`drop of ${some.length} files from ${some[0].name}: ${shown.length} results`);
      continue;
    }
    some.forEach((c, i) => {
      try {
        compare(c.name, shown[i], expected[start + i]);
      } catch (error) {
        failures.push(`drop ${error.message}`);
      }
    });
  }
  return cases.length;
}

// Pastes each text and compares with the program given what the text box holds (the browser
// keeps line ends as LF) on standard input; returns the number compared.
async function checkPastes(page, sim, texts, failures) {
  const held = [];
  for (const { name, text } of texts) {
    await page.fill('#paste', text);
    await page.click('#check-pasted');  // checks at once, in the click
    held.push({ name, text: await page.inputValue('#paste'), shown: await readResults(page) });
  }
  const expected = await pool(held, SPAWNS, (c) => native(sim, c));
  held.forEach((c, i) => {
    try {
      assert.strictEqual(c.shown.length, 1, `${c.name}: one result`);
      compare(c.name, c.shown[0], expected[i]);
    } catch (error) {
      failures.push(`paste ${error.message}`);
    }
  });
  return held.length;
}

// A file one byte over the limit, dropped: refused unread, in the program's words.
async function checkOversized(page, sim, scratch) {
  const file = path.join(scratch, 'huge config.json');
  fs.writeFileSync(file, '');
  fs.truncateSync(file, MAX_INPUT_BYTES + 1);  // sparse: no 64 MiB written
  const expected = await native(sim, { file });
  assert.strictEqual(expected.exit, 2, 'the program refuses the file');
  const before = await generation(page);
  await page.evaluate(([name, size]) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(size)], name));
    document.getElementById('drop').dispatchEvent(new DragEvent('drop',
      { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, [path.basename(file), MAX_INPUT_BYTES + 1]);
  const shown = await waitForAnswer(page, before);
  assert.strictEqual(shown.length, 1, 'one result');
  compare('oversized', shown[0], expected);
}

// A list longer than the check lists (12,000 wrong entries, a warning each): the lines it lists
// and how many more, as the program says.
async function checkLongList(page, sim, scratch) {
  const file = path.join(scratch, 'long.json');
  fs.writeFileSync(file, JSON.stringify({ IgnoreDinos: Array(12000).fill('Rex_Character_BP_C') }));
  const expected = await native(sim, { file });
  assert.ok(expected.entry.more_warnings > 0, 'the program leaves warnings out');
  const before = await generation(page);
  await page.setInputFiles('#file', file);
  const shown = await waitForAnswer(page, before);
  assert.strictEqual(shown.length, 1, 'one result');
  compare('long list', shown[0], expected);
}

// The catalog search against `classes --json WORDS`, and the list of all on request.
async function checkSearches(page, sim) {
  const shownCreatures = () => page.evaluate(() => Array.from(
    document.querySelectorAll('#creatures li'), (li) => ({
      name: li.querySelector('.name').textContent,
      maps: li.querySelector('.maps').textContent,
      entry: li.querySelector('.entry code').textContent,
    })));
  const expectedOf = async (words) => {
    const found = await run(sim, ['classes', '--json', ...words.split(' ').filter(Boolean)],
      SOURCE);
    return JSON.parse(found.out).creatures.map((c) => ({
      name: c.name,
      maps: `(${c.maps.join(', ')}${c.confirmed ? '' : '; one source only'})`,
      entry: c.ignore_entry,
    }));
  };
  for (const words of SEARCHES) {
    await page.fill('#search', words);
    await page.waitForSelector(`#creatures[data-words="${words}"]`, { state: 'attached' });
    const expected = await expectedOf(words);
    assert.deepStrictEqual(await shownCreatures(), expected, `search "${words}"`);
    const found = await page.textContent('#found');
    assert.ok(found.startsWith(expected.length ? `${expected.length} creature` : 'No creature'),
      `search "${words}": ${found}`);
  }
  await page.fill('#search', '');
  await page.waitForSelector('#creatures[data-words=""]', { state: 'attached' });
  await page.click('#list-all');
  assert.deepStrictEqual(await shownCreatures(), await expectedOf(''), 'all creatures');
}

// The copy button of the first offered entry puts it on the clipboard as a JSON string.
async function checkCopy(page) {
  const entry = await page.textContent('#results .offered code');
  await page.click('#results .offered button');
  assert.strictEqual(await page.evaluate(() => navigator.clipboard.readText()),
    JSON.stringify(entry), 'the copied entry');
}

// The only script allowed is the page's one, by its hash; nothing may be requested.
async function checkPolicy(page) {
  const { policy, scripts } = await page.evaluate(() => ({
    policy: document.querySelector('meta[http-equiv="Content-Security-Policy"]').content,
    scripts: Array.from(document.scripts, (s) => s.textContent),
  }));
  assert.strictEqual(scripts.length, 1, 'one script');
  const hash = crypto.createHash('sha256').update(scripts[0], 'utf8').digest('base64');
  assert.strictEqual(policy, "default-src 'none'; style-src 'unsafe-inline'; " +
    `script-src 'sha256-${hash}' 'wasm-unsafe-eval'`);
}

// At each width: no text under 11 px, no sideways scrolling; a screenshot of the whole page.
async function checkWidths(page, out) {
  for (const width of [600, 1400]) {
    await page.setViewportSize({ width, height: 900 });
    const layout = await page.evaluate(() => {
      const small = [];
      const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const element = node.parentElement;
        if (!node.data.trim() || !element.getClientRects().length) continue;
        const px = parseFloat(getComputedStyle(element).fontSize);
        if (px < 11) small.push(`${px} px: ${node.data.trim().slice(0, 40)}`);
      }
      // Each character's line; a path may go on on a new line only after / or .
      const badBreaks = [];
      let wrapped = 0;
      const range = document.createRange();
      for (const code of document.querySelectorAll('code.path')) {
        const chars = [];
        const texts = document.createTreeWalker(code, NodeFilter.SHOW_TEXT);
        for (let text = texts.nextNode(); text; text = texts.nextNode()) {
          for (let i = 0; i < text.data.length; ++i) {
            range.setStart(text, i);
            range.setEnd(text, i + 1);
            chars.push([text.data[i], range.getBoundingClientRect().top]);
          }
        }
        for (let i = 1; i < chars.length; ++i) {
          if (chars[i][1] <= chars[i - 1][1] + 2) continue;
          wrapped += 1;
          if (!'/.'.includes(chars[i - 1][0])) {
            const whole = chars.map((c) => c[0]).join('');
            badBreaks.push(`${whole.slice(0, i)} / ${whole.slice(i)}`);
          }
        }
      }
      return { small, badBreaks, wrapped,
        overflow: document.documentElement.scrollWidth - window.innerWidth };
    });
    assert.deepStrictEqual(layout.small, [], `at ${width} px: text under 11 px`);
    assert.ok(layout.overflow <= 0, `at ${width} px: ${layout.overflow} px too wide`);
    assert.deepStrictEqual(layout.badBreaks, [], `at ${width} px: a path broke inside a name`);
    if (width === 600) assert.ok(layout.wrapped > 0, 'at 600 px: no path wrapped');
    await page.screenshot({ path: path.join(out, `check-${width}.png`), fullPage: true });
  }
}

async function test(sim, pageFile, out) {
  fs.mkdirSync(out, { recursive: true });
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tarnwick-check-page-'));
  const browser = await launch();
  const failures = [];
  let compared = 0;
  try {
    const { page, problems, close } = await open(browser, pageFile);
    await checkPolicy(page);
    const { corpus, mistakes } = dropCases(scratch);
    const dropped = await checkDrops(page, corpus,
      await nativeAll(sim, CORPUS, corpus.map((c) => c.name)), failures) +
      await checkDrops(page, mistakes, await pool(mistakes, SPAWNS, (c) => native(sim, c)),
        failures);
    const texts = mistakes.filter((c) => c.mistake.text !== undefined)
      .map((c) => ({ name: c.name, text: c.mistake.text }));
    const pasted = await checkPastes(page, sim, texts, failures);
    compared = dropped + pasted;
    console.log(`compared ${dropped} dropped files (${corpus.length} of the corpus, ` +
      `${mistakes.length} mistakes) and ${pasted} pasted mistakes with tarnwick-sim check: ` +
      `${compared - failures.length} equal`);
    for (const [name, step] of [['oversized', () => checkOversized(page, sim, scratch)],
      ['long list', () => checkLongList(page, sim, scratch)],
      ['search', () => checkSearches(page, sim)]]) {
      try {
        await step();
      } catch (error) {
        failures.push(`${name}: ${error.message}`);
      }
    }
    // The screenshots: a mistake with an entry to copy, and a search.
    await page.fill('#paste', '');
    const shown = mistakes.find((c) => c.mistake.mistake === 'the class name only');
    const before = await generation(page);
    await page.setInputFiles('#file', shown.file);
    await waitForAnswer(page, before);
    await checkCopy(page);
    await page.fill('#search', 'rex');
    await page.waitForSelector('#creatures[data-words="rex"]', { state: 'attached' });
    await checkWidths(page, out);
    assert.deepStrictEqual(problems, [], 'the page had problems');
    await close();
  } catch (error) {
    failures.push(error.message);
  } finally {
    await browser.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
  for (const failure of failures) console.log(`FAILED ${failure}`);
  return failures.length ? 1 : 0;
}

// The page's size, and its times from the start of navigation: to the check being ready, and to
// the answer to a config dropped the moment it is ready (the check's own time, from the drop to
// the answer shown, added to the time to ready). examples/config.json is dropped: its IgnoreDinos
// entry is judged by the catalog, which is read at that first check.
async function measure(file, times) {
  const browser = await launch();
  try {
    const runs = [];
    for (let i = 0; i < times; ++i) {
      const { page, problems, close } = await open(browser, file);
      const before = await generation(page);
      await page.setInputFiles('#file', path.join(SOURCE, 'examples', 'config.json'));
      await waitForAnswer(page, before);
      assert.deepStrictEqual(problems, []);
      const [ready, asked, answered] = await page.evaluate(() =>
        ['tw-ready', 'tw-first-asked', 'tw-first-answer'].map((name) =>
          performance.getEntriesByName(name)[0].startTime));
      runs.push({ ready, check: answered - asked, first: ready + answered - asked });
      await close();
    }
    const show = (key) => {
      const values = runs.map((r) => r[key]);
      const sorted = values.slice().sort((a, b) => a - b);
      return `${values.map((v) => v.toFixed(0)).join(', ')} ms (median ` +
        `${sorted[sorted.length >> 1].toFixed(0)}, slowest ${sorted[sorted.length - 1].toFixed(0)})`;
    };
    console.log(`${file}: ${fs.statSync(file).size} bytes`);
    console.log(`ready after ${show('ready')}`);
    console.log(`the first check, drop to answer: ${show('check')}`);
    console.log(`first answer after ${show('first')}`);
  } finally {
    await browser.close();
  }
  return 0;
}

async function main() {
  const [first, second, third] = process.argv.slice(2);
  if (first === '--measure' && second) return measure(second, Number(third || 5));
  if (!first || !second || !third || first.startsWith('-')) {
    console.error('usage: check_page_test.js PATH/TO/tarnwick-sim PAGE.html OUT_DIR\n' +
      '       check_page_test.js --measure PAGE.html [TIMES]');
    return 2;
  }
  if (!fs.existsSync(second)) {
    console.error(`no page at ${second}: build it with make check-page (make test does)`);
    return 1;
  }
  return test(path.resolve(first), second, path.resolve(third));
}

main().then((code) => process.exit(code), (error) => {
  console.error(error);
  process.exit(1);
});
