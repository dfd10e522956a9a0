#!/usr/bin/env node
// Browser test of `tarnwick-sim run --html`: the page of the demo scenario and of a populated one
// is opened from disk in headless Chromium (Debian's, driven by the pinned playwright-core), and
// checked against the JSON report of the same run: no console error, no request beyond the file
// itself, each chart with each of its series drawn from the report's values, the per-class table
// with the blueprint paths, the timeline with outside text shown as text. Screenshots go to
// OUT_DIR (NAME.png, the whole page; demo-top.png, the view README and docs/simulator.md show).
//
//   node html_report_test.js PATH/TO/tarnwick-sim OUT_DIR
//   node html_report_test.js --measure PAGE.html [TIMES]   (prints size and load times)
//
// Exit status 0 when every check passed.

'use strict';

const assert = require('assert');
const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');

const SOURCE = path.join(__dirname, '..', '..');
const CHROMIUM = process.env.TW_CHROMIUM || '/usr/bin/chromium';
// The machine has no network: without these Chromium waits on connections it tries to open.
const FLAGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];
const TIMEOUT_MS = 30000;

const CASES = [
  { name: 'demo', scenario: 'examples/demo.json' },
  { name: 'populated', scenario: 'tests/data/scenarios/populated_hours.json' },
];

const CHARTS = [
  { id: 'chart-alive', kind: 'lines', series: (s) => s.alive },
  { id: 'chart-culls', kind: 'bars', series: (s) => s.culls },
  { id: 'chart-matings', kind: 'bars', series: (s) => s.matings },
];

function loadPlaywright() {
  try {
    return require('playwright-core');
  } catch (error) {
    console.error('playwright-core is not installed: run `npm ci --prefix tests/e2e` (make test ' +
      'does)');
    process.exit(1);
  }
}

async function launch() {
  if (!fs.existsSync(CHROMIUM)) {
    console.error(`no Chromium at ${CHROMIUM}: install Debian's chromium (make test does)`);
    process.exit(1);
  }
  // launch() gives the browser a fresh profile folder of its own and removes it on close.
  return loadPlaywright().chromium.launch({
    executablePath: CHROMIUM, headless: true, args: FLAGS, timeout: TIMEOUT_MS,
  });
}

// Opens `file` in a new page; resolves with the page, what went wrong in it, and the time from
// the start of navigation to the load event.
async function open(browser, file) {
  const page = await browser.newPage({ viewport: { width: 1040, height: 1200 } });
  const url = 'file://' + path.resolve(file);
  const problems = [];
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('request', (r) => { if (r.url() !== url) problems.push(`request: ${r.url()}`); });
  page.on('requestfailed', (r) => problems.push(`failed request: ${r.url()}`));
  await page.goto(url, { waitUntil: 'load', timeout: TIMEOUT_MS });
  const loadMs = await page.evaluate(() => {
    const n = performance.getEntriesByType('navigation')[0];
    return n.loadEventStart - n.startTime;
  });
  return { page, problems, loadMs };
}

function runSim(sim, scenario, out) {
  const html = path.join(out, `${path.basename(scenario, '.json')}.html`);
  const report = path.join(out, `${path.basename(scenario, '.json')}.json`);
  const done = spawnSync(sim, ['run', scenario, '--html', html, '--report', report],
    { cwd: SOURCE, encoding: 'utf8', timeout: 60000 });
  assert.strictEqual(done.status, 0, `${scenario}: exit ${done.status}\n${done.stdout}` +
    `${done.stderr}`);
  return { html, report: JSON.parse(fs.readFileSync(report, 'utf8')) };
}

// What the page shows of one chart, read from the DOM.
function readChart(page, id) {
  return page.evaluate((chartId) => {
    const svg = document.getElementById(chartId);
    if (!svg) return null;
    const box = svg.getBoundingClientRect();
    const series = {};
    for (const element of svg.querySelectorAll('.series')) {
      const key = element.getAttribute('data-series');
      const line = element.querySelector('polyline');
      // Lines: [x, y] of each point. Bars: the height of each bar ("Mx,yVy2H..." a bar).
      series[key] = line
        ? { points: line.getAttribute('points').trim().split(/\s+/)
          .map((p) => p.split(',').map(Number)) }
        : { bars: Array.from(element.getAttribute('d').matchAll(/M[-\d.]+,([-\d.]+)V([-\d.]+)/g))
          .map((m) => Number(m[1]) - Number(m[2])) };
    }
    // The value axis: [value, y] of each tick.
    const ticks = Array.from(svg.querySelectorAll('.value-axis line')).map((l, i) => [
      Number(svg.querySelectorAll('.value-axis text')[i].textContent.replace(/,/g, '')),
      Number(l.getAttribute('y1'))]);
    const legend = {};
    for (const item of svg.querySelectorAll('.legend-item')) {
      legend[item.getAttribute('data-series')] = item.textContent;
    }
    return {
      width: box.width, height: box.height, series, legend,
      ticks,
      hover: svg.querySelectorAll('.hover rect').length,
      axes: Array.from(svg.querySelectorAll('.axis-title')).map((t) => t.textContent),
    };
  }, id);
}

function checkChart(chart, shown, report) {
  const s = report.series;
  const buckets = s.bucket_ends.length;
  assert.ok(shown, `${chart.id}: not in the page`);
  assert.ok(shown.width > 300 && shown.height > 100,
    `${chart.id}: drawn ${shown.width}x${shown.height}`);
  assert.strictEqual(shown.hover, buckets, `${chart.id}: one tooltip area a bucket`);
  assert.strictEqual(shown.axes.length, 2, `${chart.id}: both axes have a title`);
  // Pixels a unit, from the axis' first and last tick: each value is checked against the axis.
  assert.ok(shown.ticks.length >= 2 && shown.ticks[0][0] === 0, `${chart.id}: value axis`);
  const [topValue, topY] = shown.ticks[shown.ticks.length - 1];
  const zeroY = shown.ticks[0][1];
  const perUnit = (zeroY - topY) / topValue;
  const near = (px, value) => Math.abs(px - value * perUnit) <= 0.21;  // coordinates have 0.1 px
  const expected = chart.series(s);
  assert.deepStrictEqual(Object.keys(shown.series), Object.keys(expected), `${chart.id}: series`);
  for (const [key, values] of Object.entries(expected)) {
    const drawn = shown.series[key];
    assert.ok(shown.legend[key], `${chart.id}: no legend for ${key}`);
    if (chart.kind === 'lines') {
      assert.strictEqual(drawn.points.length, buckets, `${chart.id}/${key}: one point a bucket`);
      drawn.points.forEach(([, y], i) => {
        assert.ok(near(zeroY - y, values[i]), `${chart.id}/${key}: bucket ${i} at y ${y} for ` +
          `${values[i]}`);
      });
      const last = values[buckets - 1].toLocaleString('en-US');
      assert.ok(shown.legend[key].includes(`${last} at the end`),
        `${chart.id}/${key}: legend ${shown.legend[key]}`);
    } else {
      const nonZero = values.filter((v) => v > 0);
      assert.strictEqual(drawn.bars.length, nonZero.length,
        `${chart.id}/${key}: one bar a non-empty bucket`);
      drawn.bars.forEach((height, i) => {
        assert.ok(near(height, nonZero[i]), `${chart.id}/${key}: bar ${i} of ${height} px for ` +
          `${nonZero[i]}`);
      });
      const total = values.reduce((a, b) => a + b, 0);
      assert.ok(shown.legend[key].includes(`${total.toLocaleString('en-US')} in all`),
        `${chart.id}/${key}: legend ${shown.legend[key]}`);
    }
  }
}

async function checkPage(page, report) {
  const shown = await page.evaluate(() => {
    const text = (selector) => document.querySelector(selector)?.textContent ?? null;
    const rows = (selector) => Array.from(document.querySelectorAll(`${selector} tbody tr`))
      .map((tr) => Array.from(tr.cells).map((td) => td.textContent));
    return {
      scenario: text('#scenario'),
      description: text('#description'),
      plugin: text('#plugin'),
      classes: rows('#classes'),
      timeline: rows('#timeline'),
      foreign: document.querySelectorAll('script, img, iframe, object, embed, b').length,
    };
  });
  assert.strictEqual(shown.scenario, report.scenario);
  if (report.description) assert.strictEqual(shown.description, report.description);
  assert.ok(shown.plugin.startsWith('Plugin loaded'), shown.plugin);
  assert.strictEqual(shown.foreign, 0, 'markup from outside text became elements');

  assert.strictEqual(shown.classes.length, report.classes.length, 'one table row a class');
  report.classes.forEach((c, i) => {
    const row = shown.classes[i];
    assert.strictEqual(row[1], c.blueprint, `class ${i}: blueprint path`);
    const numbers = row.slice(2).map((cell) => Number(cell.replace(/,/g, '')));
    assert.deepStrictEqual(numbers,
      [c.spawned, c.culled_destroyed, c.culled_killed, c.spared, c.alive_at_end], `class ${i}`);
  });

  assert.strictEqual(shown.timeline.length, report.timeline.length, 'one row a timeline entry');
  report.timeline.forEach((e, i) => {
    assert.strictEqual(shown.timeline[i][2], e.text, `timeline ${i}`);
  });

  for (const chart of CHARTS) checkChart(chart, await readChart(page, chart.id), report);
}

async function test(sim, out) {
  fs.mkdirSync(out, { recursive: true });
  const browser = await launch();
  let failed = 0;
  try {
    for (const c of CASES) {
      try {
        const { html, report } = runSim(sim, c.scenario, out);
        const { page, problems, loadMs } = await open(browser, html);
        assert.deepStrictEqual(problems, [], `${c.name}: the page had problems`);
        await checkPage(page, report);
        await page.screenshot({ path: path.join(out, `${c.name}.png`), fullPage: true });
        if (c.name === 'demo') {
          // The top of the page: the run, the plugin, the totals and the first two charts.
          const bottom = await page.evaluate(() => {
            const figure = document.getElementById('chart-culls').closest('figure');
            return Math.ceil(figure.getBoundingClientRect().bottom + window.scrollY + 8);
          });
          await page.setViewportSize({ width: 1040, height: bottom });
          await page.screenshot({ path: path.join(out, 'demo-top.png') });
        }
        console.log(`ok ${c.name}: ${fs.statSync(html).size} bytes, load event after ` +
          `${loadMs.toFixed(0)} ms`);
        await page.close();
      } catch (error) {
        failed += 1;
        console.log(`FAILED ${c.name}: ${error.message}`);
      }
    }
  } finally {
    await browser.close();
  }
  console.log(`${CASES.length - failed} passed, ${failed} failed`);
  return failed ? 1 : 0;
}

async function measure(file, times) {
  const browser = await launch();
  try {
    const loads = [];
    for (let i = 0; i < times; ++i) {
      const { page, problems, loadMs } = await open(browser, file);
      assert.deepStrictEqual(problems, []);
      loads.push(loadMs);
      await page.close();
    }
    console.log(`${file}: ${fs.statSync(file).size} bytes; load event after ` +
      `${loads.map((ms) => ms.toFixed(0)).join(', ')} ms`);
  } finally {
    await browser.close();
  }
  return 0;
}

async function main() {
  const [first, second, third] = process.argv.slice(2);
  if (first === '--measure' && second) return measure(second, Number(third || 5));
  if (!first || !second || first.startsWith('-')) {
    console.error('usage: html_report_test.js PATH/TO/tarnwick-sim OUT_DIR\n' +
      '       html_report_test.js --measure PAGE.html [TIMES]');
    return 2;
  }
  return test(path.resolve(first), path.resolve(second));
}

main().then((status) => process.exit(status), (error) => {
  console.error(error);
  process.exit(1);
});
