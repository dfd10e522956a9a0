#!/usr/bin/env node
// Browser test of `tarnwick-sim run --html`: the page of the demo scenario and of a populated one
// is opened from disk in headless Chromium (Debian's, driven by the pinned playwright-core), and
// checked against the JSON report of the same run: no console error, no request beyond the file
// itself, each chart with each of its series drawn from the report's values, its time axis and
// tooltip areas ending at the run's end, each tooltip giving its bucket's span and values, the
// config files right after the plugin, the per-class table with the blueprint paths, labels none
// alike and the creatures not culled by reason, each mating's reason and each named creature's
// why, the timeline with outside text shown as text. At 600 and 1400 px wide: every text on the
// page renders at 11 px or more (the charts' included), neither the page nor anything in it
// scrolls sideways (the config files opened), the cells of the named creatures and the matings lie
// inside the window, and blueprint paths wrap only after / or . (never inside a name).
// Screenshots go to OUT_DIR: NAME-600.png and NAME-1400.png (the whole page at each width),
// demo-600-top.png and demo-1400-top.png (the run, the config files, the charts and the per-class
// table; docs/html_report_600.png and docs/html_report_1400.png are copies), and demo-top.png (the
// view README and docs/simulator.md show, at 1040 px).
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
const { launch, TIMEOUT_MS } = require('./chromium');

const SOURCE = path.join(__dirname, '..', '..');

const CASES = [
  { name: 'demo', scenario: 'examples/demo.json' },
  { name: 'populated', scenario: 'tests/data/scenarios/populated_hours.json' },
];

const CHARTS = [
  { id: 'chart-alive', kind: 'lines', series: (s) => s.alive },
  { id: 'chart-culls', kind: 'bars', series: (s) => s.culls },
  { id: 'chart-matings', kind: 'bars', series: (s) => s.matings },
];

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
    const root = document.getElementById(chartId);
    if (!root) return null;
    const svg = root.querySelector('.plot svg');
    const box = root.getBoundingClientRect();
    const series = {};
    for (const element of svg.querySelectorAll('.series')) {
      const key = element.getAttribute('data-series');
      const line = element.querySelector('polyline');
      // Lines: [x, y] of each point. Bars: [left, right, height] of each bar ("Mx,yVy2Hx2V...").
      series[key] = line
        ? { points: line.getAttribute('points').trim().split(/\s+/)
          .map((p) => p.split(',').map(Number)) }
        : { bars: Array.from(element.getAttribute('d')
          .matchAll(/M([-\d.]+),([-\d.]+)V([-\d.]+)H([-\d.]+)/g))
          .map((m) => [Number(m[1]), Number(m[4]), Number(m[2]) - Number(m[3])]) };
    }
    const legend = {};
    for (const item of root.querySelectorAll('.legend li')) {
      legend[item.getAttribute('data-series')] = item.textContent;
    }
    return {
      width: box.width,
      height: box.height,
      plotWidth: svg.viewBox.baseVal.width,
      series,
      legend,
      // The value axis: [value, y] of each grid line, and the labels beside them.
      ticks: Array.from(svg.querySelectorAll('line.grid'))
        .map((l) => [Number(l.getAttribute('data-value')), Number(l.getAttribute('y1'))]),
      tickLabels: Array.from(root.querySelectorAll('.value-axis span'))
        .map((t) => Number(t.textContent.replace(/,/g, ''))),
      // The time axis: [label, position in per cent of the plot's width].
      times: Array.from(root.querySelectorAll('.time-axis span'))
        .map((t) => [t.textContent, parseFloat(t.style.left)]),
      hover: Array.from(svg.querySelectorAll('.hover rect')).map((r) => ({
        x: Number(r.getAttribute('x')),
        width: Number(r.getAttribute('width')),
        title: r.querySelector('title').textContent,
      })),
      axes: Array.from(root.querySelectorAll('.axis-title')).map((t) => t.textContent),
    };
  }, id);
}

// "0:05", or "0:02:30" for a second that is not a whole minute: a moment in a tooltip.
function moment(second) {
  const two = (n) => String(n).padStart(2, '0');
  const text = `${Math.floor(second / 3600)}:${two(Math.floor(second / 60) % 60)}`;
  return second % 60 === 0 ? text : `${text}:${two(second % 60)}`;
}

function checkChart(chart, shown, report) {
  const s = report.series;
  const until = report.until;
  const ends = s.bucket_ends;
  const buckets = ends.length;
  const id = chart.id;
  assert.ok(shown, `${id}: not in the page`);
  assert.ok(shown.width > 300 && shown.height > 100, `${id}: drawn ${shown.width}x${shown.height}`);
  assert.strictEqual(shown.axes.length, 2, `${id}: both axes have a title`);

  // The buckets end at the run's end: the report's last bucket ends at `until`, and the tooltip
  // areas cover the plot from its left edge to its right edge, one a bucket, end to end.
  assert.strictEqual(ends[buckets - 1], until, `${id}: the last bucket ends at the run's end`);
  assert.strictEqual(shown.hover.length, buckets, `${id}: one tooltip area a bucket`);
  const X = (second) => second / until * shown.plotWidth;
  const start = (i) => (i === 0 ? 0 : ends[i - 1] + 1);
  const end = (i) => (i === buckets - 1 ? until : ends[i] + 1);
  shown.hover.forEach((area, i) => {
    assert.ok(Math.abs(area.x - X(start(i))) <= 0.11 &&
      Math.abs(area.x + area.width - X(end(i))) <= 0.21,
    `${id}: tooltip area ${i} from ${area.x} to ${area.x + area.width}, not ${X(start(i))} ` +
      `to ${X(end(i))}`);
  });
  // The time axis runs from 0 to the run's end: each label stands at its time, none past the end.
  const minutes = until <= 7200;
  assert.ok(shown.times.length >= 2, `${id}: time axis ${JSON.stringify(shown.times)}`);
  for (const [label, left] of shown.times) {
    const [h, m] = minutes ? [0, Number(label)] : label.split(':').map(Number);
    const second = h * 3600 + m * 60;
    assert.ok(second <= until, `${id}: time label ${label} past the run's end (${until} s)`);
    assert.ok(Math.abs(left - second / until * 100) <= 0.06,
      `${id}: time label ${label} at ${left} %, not ${second / until * 100} %`);
  }

  // The value axis: labelled grid lines from 0; each value is checked against it.
  assert.ok(shown.ticks.length >= 2 && shown.ticks[0][0] === 0, `${id}: value axis`);
  assert.deepStrictEqual(shown.tickLabels, shown.ticks.map(([value]) => value),
    `${id}: value labels`);
  const [topValue, topY] = shown.ticks[shown.ticks.length - 1];
  const zeroY = shown.ticks[0][1];
  const perUnit = (zeroY - topY) / topValue;
  const near = (px, value) => Math.abs(px - value * perUnit) <= 0.21;  // coordinates have 0.1 px
  const expected = chart.series(s);
  assert.deepStrictEqual(Object.keys(shown.series), Object.keys(expected), `${id}: series`);
  const names = {};
  for (const [key, values] of Object.entries(expected)) {
    const drawn = shown.series[key];
    const legend = shown.legend[key];
    assert.ok(legend, `${id}: no legend for ${key}`);
    names[key] = legend.slice(0, legend.lastIndexOf(' ('));
    if (chart.kind === 'lines') {
      assert.strictEqual(drawn.points.length, buckets, `${id}/${key}: one point a bucket`);
      drawn.points.forEach(([x, y], i) => {
        assert.ok(Math.abs(x - X(end(i))) <= 0.11, `${id}/${key}: point ${i} at x ${x}`);
        assert.ok(near(zeroY - y, values[i]), `${id}/${key}: bucket ${i} at y ${y} for ` +
          `${values[i]}`);
      });
      const last = values[buckets - 1].toLocaleString('en-US');
      assert.ok(legend.endsWith(`(${last} at the end)`), `${id}/${key}: legend ${legend}`);
    } else {
      const filled = values.map((v, i) => [v, i]).filter(([v]) => v > 0);
      assert.strictEqual(drawn.bars.length, filled.length,
        `${id}/${key}: one bar a non-empty bucket`);
      drawn.bars.forEach(([left, right, height], n) => {
        const [value, i] = filled[n];
        assert.ok(near(height, value), `${id}/${key}: bar ${n} of ${height} px for ${value}`);
        assert.ok(left >= X(start(i)) - 0.11 && right <= X(end(i)) + 0.11,
          `${id}/${key}: bar ${n} from ${left} to ${right} outside bucket ${i}`);
      });
      const total = values.reduce((a, b) => a + b, 0);
      assert.ok(legend.endsWith(`(${total.toLocaleString('en-US')} in all)`),
        `${id}/${key}: legend ${legend}`);
    }
  }
  // Each tooltip: the bucket's span, then each series' name and value; never a legend's total.
  shown.hover.forEach((area, i) => {
    const values = Object.entries(expected)
      .map(([key, v]) => `${names[key]} ${v[i].toLocaleString('en-US')}`).join(', ');
    const span = `${moment(start(i))} to ${moment(end(i))}` +
      (chart.kind === 'lines' ? ', at its end' : '');
    assert.strictEqual(area.title, `${span}: ${values}`, `${id}: tooltip ${i}`);
  });
}

// The JSON report's count of a class for each heading of the per-class table.
const CLASS_COLUMNS = {
  'Spawned': (c) => c.spawned,
  'Culled: destroy': (c) => c.culled_destroyed,
  'Culled: kill': (c) => c.culled_killed,
  'Spared by IgnoreDinos': (c) => c.not_culled.spared_by_ignore_dinos,
  'Not a target (tamed or adult)': (c) => c.not_culled.not_a_target,
  'Dead or gone before a check': (c) => c.not_culled.gone,
  'Not checked by the end': (c) => c.not_culled.not_checked,
  'Not culled, reason not shown': (c) => c.not_culled.unexplained,
  'Alive at the end': (c) => c.alive_at_end,
};

async function checkPage(page, report) {
  const shown = await page.evaluate(() => {
    const text = (selector) => document.querySelector(selector)?.textContent ?? null;
    const rows = (selector) => Array.from(document.querySelectorAll(`${selector} tbody tr`))
      .map((tr) => Array.from(tr.cells).map((td) => td.textContent));
    const byLabel = (tr) => Object.fromEntries(Array.from(tr.cells)
      .filter((td) => td.dataset.label).map((td) => [td.dataset.label, td.textContent]));
    // Where each part of the page stands, from the top: the config's verdicts come right after
    // the run and the plugin.
    const order = Array.from(document.querySelectorAll('#plugin, #configs, #totals, figure'))
      .map((e) => e.id || e.querySelector('[id]').id);
    return {
      scenario: text('#scenario'),
      description: text('#description'),
      plugin: text('#plugin'),
      order,
      classes: Array.from(document.querySelectorAll('#classes tbody tr')).map((tr) => ({
        label: tr.querySelector('.class').textContent,
        path: tr.querySelector('.path').textContent,
        numbers: byLabel(tr),
      })),
      matings: Array.from(document.querySelectorAll('#matings tbody tr')).map(byLabel),
      creatures: Array.from(document.querySelectorAll('#creatures tbody tr')).map(byLabel),
      timeline: rows('#timeline'),
      foreign: document.querySelectorAll('script, img, iframe, object, embed, b').length,
    };
  });
  assert.strictEqual(shown.scenario, report.scenario);
  if (report.description) assert.strictEqual(shown.description, report.description);
  assert.ok(shown.plugin.startsWith('Plugin loaded'), shown.plugin);
  assert.strictEqual(shown.foreign, 0, 'markup from outside text became elements');
  assert.deepStrictEqual(shown.order.slice(0, 3), ['plugin', 'configs', 'totals'],
    'the config files come right after the plugin');

  assert.strictEqual(shown.classes.length, report.classes.length, 'one table row a class');
  report.classes.forEach((c, i) => {
    const row = shown.classes[i];
    assert.strictEqual(row.path, c.blueprint, `class ${i}: blueprint path`);
    assert.strictEqual(row.label, c.label, `class ${i}: label`);
    for (const [heading, cell] of Object.entries(row.numbers)) {
      assert.ok(CLASS_COLUMNS[heading], `class ${i}: unknown column ${heading}`);
      assert.strictEqual(Number(cell.replace(/,/g, '')), CLASS_COLUMNS[heading](c),
        `class ${i}: ${heading}`);
    }
    const spared = c.not_culled;
    const shownSpared = ['Spared by IgnoreDinos', 'Not a target (tamed or adult)',
      'Dead or gone before a check', 'Not checked by the end', 'Not culled, reason not shown']
      .reduce((sum, h) => sum + Number((row.numbers[h] ?? '0').replace(/,/g, '')), 0);
    assert.strictEqual(shownSpared, c.spared, `class ${i}: every creature not culled shown`);
    assert.strictEqual(spared.spared_by_ignore_dinos + spared.not_a_target + spared.gone +
      spared.not_checked + spared.unexplained, c.spared, `class ${i}: the report's split`);
  });
  const labels = shown.classes.map((c) => c.label);
  assert.strictEqual(new Set(labels).size, labels.length, `class labels alike: ${labels}`);

  assert.strictEqual(shown.matings.length, report.matings.length, 'one table row a mating');
  report.matings.forEach((m, i) => {
    assert.strictEqual(shown.matings[i]['What the world showed'], m.reason_text, `mating ${i}`);
  });
  const named = Object.values(report.creatures);
  assert.strictEqual(shown.creatures.length, named.length, 'one table row a named creature');
  named.forEach((c, i) => {
    assert.strictEqual(shown.creatures[i]['Why not culled'], c.why ?? '', `creature ${i}`);
  });

  assert.strictEqual(shown.timeline.length, report.timeline.length, 'one row a timeline entry');
  report.timeline.forEach((e, i) => {
    assert.strictEqual(shown.timeline[i][2], e.text, `timeline ${i}`);
  });

  for (const chart of CHARTS) checkChart(chart, await readChart(page, chart.id), report);
}

// What the page looks like at the viewport's width: the texts rendered below 11 px (font size
// times every scale on the way to the screen: a chart's viewBox, a CSS transform), how far the
// page is wider than the window, and where blueprint paths break their lines.
function readLayout(page) {
  return page.evaluate(() => {
    const small = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const element = node.parentElement;
      // A tooltip's <title> is not drawn on the page.
      if (!node.data.trim() || element.closest('title') || !element.getClientRects().length) {
        continue;
      }
      let scale = 1;
      if (element instanceof SVGGraphicsElement) {
        const m = element.getScreenCTM();
        scale = Math.hypot(m.a, m.b);
      } else {
        for (let e = element; e; e = e.parentElement) {
          const transform = getComputedStyle(e).transform;
          if (transform && transform !== 'none') {
            const m = new DOMMatrix(transform);
            scale *= Math.hypot(m.a, m.b);
          }
        }
      }
      const px = parseFloat(getComputedStyle(element).fontSize) * scale;
      if (px < 11) small.push(`${px.toFixed(1)} px: ${node.data.trim().slice(0, 40)}`);
    }

    // Each character's line; a path may continue on a new line only after / or .
    const badBreaks = [];
    let wrapped = 0;
    const range = document.createRange();
    for (const path of document.querySelectorAll('#classes .path')) {
      const chars = [];
      const texts = document.createTreeWalker(path, NodeFilter.SHOW_TEXT);
      for (let node = texts.nextNode(); node; node = texts.nextNode()) {
        for (let i = 0; i < node.data.length; ++i) {
          range.setStart(node, i);
          range.setEnd(node, i + 1);
          chars.push([node.data[i], range.getBoundingClientRect().top]);
        }
      }
      let lines = 1;
      for (let i = 1; i < chars.length; ++i) {
        if (chars[i][1] > chars[i - 1][1] + 2) {
          lines += 1;
          if (!'/.'.includes(chars[i - 1][0])) {
            const text = chars.map((c) => c[0]).join('');
            badBreaks.push(`${text.slice(0, i)} / ${text.slice(i)}`);
          }
        }
      }
      if (lines > 1) wrapped += 1;
    }
    // Nothing scrolls sideways inside the page either (a table in a scrolling box, a config
    // file in a <pre>), and every cell of the named creatures' table, their fate included,
    // lies inside the window.
    const scrolled = [];
    for (const e of document.body.querySelectorAll('*')) {
      if (e.closest('svg') || !e.getClientRects().length) continue;
      if (e.scrollWidth > e.clientWidth + 1 && getComputedStyle(e).overflowX !== 'visible') {
        scrolled.push(`${e.tagName.toLowerCase()}${e.id ? '#' + e.id : ''}` +
          `${e.className && typeof e.className === 'string' ? '.' + e.className : ''}: ` +
          `${e.scrollWidth - e.clientWidth} px`);
      }
    }
    const outside = Array.from(document.querySelectorAll('#creatures td, #matings td, pre'))
      .filter((e) => e.getBoundingClientRect().right > window.innerWidth + 0.5)
      .map((e) => e.textContent.slice(0, 40));
    return {
      small,
      overflow: document.documentElement.scrollWidth - window.innerWidth,
      badBreaks,
      wrapped,
      scrolled,
      outside,
    };
  });
}

// The widths the page must read well at; at the narrow one the demo's paths must wrap (so the
// check of where they break is not empty).
const WIDTHS = [600, 1400];

async function checkWidths(page, name, out) {
  for (const width of WIDTHS) {
    await page.setViewportSize({ width, height: 900 });
    // The config files' texts are folded away; opened, they must fit too.
    await page.evaluate(() => document.querySelectorAll('details').forEach((d) => { d.open = true; }));
    const layout = await readLayout(page);
    await page.evaluate(() => document.querySelectorAll('details').forEach((d) => { d.open = false; }));
    assert.deepStrictEqual(layout.small, [], `${name} at ${width} px: text under 11 px`);
    assert.ok(layout.overflow <= 0, `${name} at ${width} px: ${layout.overflow} px too wide`);
    assert.deepStrictEqual(layout.scrolled, [], `${name} at ${width} px: scrolls sideways`);
    assert.deepStrictEqual(layout.outside, [], `${name} at ${width} px: cells outside the window`);
    assert.deepStrictEqual(layout.badBreaks, [], `${name} at ${width} px: a path broke mid-name`);
    if (name === 'demo' && width === 600) {
      assert.ok(layout.wrapped > 0, 'demo at 600 px: no blueprint path wrapped');
    }
    await page.screenshot({ path: path.join(out, `${name}-${width}.png`), fullPage: true });
    if (name === 'demo') {
      // The top of the page: the run, the config files, the totals, the charts and the per-class
      // table.
      const bottom = await page.evaluate(() => {
        const table = document.getElementById('classes');
        return Math.ceil(table.getBoundingClientRect().bottom + window.scrollY + 12);
      });
      await page.screenshot({ path: path.join(out, `demo-${width}-top.png`),
        clip: { x: 0, y: 0, width, height: bottom }, fullPage: true });
    }
  }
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
        if (c.name === 'demo') {
          // The top of the page: the run, the plugin, the config files, the totals and the first
          // two charts.
          const bottom = await page.evaluate(() => {
            const figure = document.getElementById('chart-culls').closest('figure');
            return Math.ceil(figure.getBoundingClientRect().bottom + window.scrollY + 8);
          });
          await page.setViewportSize({ width: 1040, height: bottom });
          await page.screenshot({ path: path.join(out, 'demo-top.png') });
        }
        await checkWidths(page, c.name, out);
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
