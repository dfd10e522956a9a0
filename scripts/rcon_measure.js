#!/usr/bin/env node
// Measures a running `tarnwick-sim serve` over RCON on loopback, as an outsider on the same
// machine would see it. Prints one JSON line per measurement.
//
//   TARNWICK_RCON_PASSWORD=... node scripts/rcon_measure.js PORT SERVER_PID WHAT [N]
//
// WHAT:
//   crowd    the admin's login and "tw.reload" time while N (default 200) connections that never
//            log in (half idle, half with part of a packet sent) are held; 20 rounds
//   flood    the same while N (default 50) loops keep opening such connections, each anew as
//            soon as the server closes its last
//   cycles   resident memory of SERVER_PID after 1,000 and after N (default 100,000) sequential
//            connect / login / "tw.reload" / close cycles
//   guesses  wrong passwords for N seconds (default 130): how many got an answer, and how many
//            a minute. Optional after N: ADDRESSES (default 1) and PARALLEL (default 1): PARALLEL
//            loops guess at once, each connection from the next of ADDRESSES loopback addresses
//            (127.0.0.1, 127.0.0.2, ...) in turn
//   besieged the admin's login time (login and "tw.reload") while a guesser runs as in
//            `guesses` with ADDRESSES and PARALLEL (default 16 and 16): 15 s of guessing first,
//            then N (default 10) admin rounds one after the other; the guesses answered meanwhile
//
// Every connection goes to 127.0.0.1 from a 127.0.x.y address; every loop is bounded in count
// and time.

'use strict';

const fs = require('fs');
const net = require('net');
const path = require('path');

const { encodeFrame, splitFrames } = require(path.join(__dirname, '..', 'tests', 'e2e', 'rcon_frame'));

const [portText, pidText, what, countText, addressesText, parallelText] = process.argv.slice(2);
const PORT = Number(portText);
const PID = Number(pidText);
const PASSWORD = process.env.TARNWICK_RCON_PASSWORD;
const STEP_MS = 5000;
// A guess or an admin's login may wait for its answer (the server delays logins after failures).
const GUESS_MS = 60000;

const frame = encodeFrame;

function residentKiB() {
  const status = fs.readFileSync(`/proc/${PID}/status`, 'utf8');
  return Number(status.match(/VmRSS:\s+(\d+)/)[1]);
}

// One connection: sends `requests` (and half-closes after them when `half`), ends its side once
// `done(frames)` holds, and resolves with the frames when the connection is closed.
function exchange(requests, done, { half = false } = {}) {
  return new Promise((resolve, reject) => {
    let buffer = Buffer.alloc(0);
    const frames = [];
    const socket = net.connect({ host: '127.0.0.1', port: PORT }, () => {
      if (half) socket.end(requests); else socket.write(requests);
    });
    const timer = setTimeout(() => { socket.destroy(); reject(new Error('no answer in time')); }, STEP_MS);
    const finish = () => { clearTimeout(timer); resolve(frames); };
    socket.on('data', (chunk) => {
      const split = splitFrames(Buffer.concat([buffer, chunk]));
      frames.push(...split.frames);
      buffer = split.rest;
      if (done(frames)) socket.end();
    });
    socket.on('error', () => {});
    socket.on('close', finish);
  });
}

const loginAndReload = Buffer.concat([frame(1, 3, PASSWORD || ''), frame(2, 2, 'tw.reload')]);
const reloaded = (frames) => frames.some((f) => f.id === 2 && f.body === 'Tarnwick: Reloaded config');

const partial = frame(9, 3, 'guess').subarray(0, 7);

function hostile(i, onClose = () => {}) {
  const socket = net.connect({ host: '127.0.0.1', port: PORT }, () => {
    if (i % 2) socket.write(partial);
  });
  socket.on('error', () => {});
  socket.on('close', onClose);
  return socket;
}

async function adminRounds() {
  const times = [];
  for (let round = 0; round < 20; round += 1) {
    const start = process.hrtime.bigint();
    const frames = await exchange(loginAndReload, reloaded);
    if (!reloaded(frames)) throw new Error(`round ${round}: no reply`);
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  times.sort((a, b) => a - b);
  return { rounds: times.length, median_ms: times[10], max_ms: times[times.length - 1] };
}

async function crowd(count) {
  const held = [];
  for (let i = 0; i < count; i += 1) held.push(hostile(i));
  await new Promise((resolve) => setTimeout(resolve, 500));
  const result = await adminRounds();
  held.forEach((socket) => socket.destroy());
  return { what: 'crowd', hostile: count, ...result };
}

async function flood(loops) {
  let running = true;
  let opened = 0;
  const loop = (i) => {
    if (!running) return;
    opened += 1;
    hostile(i, () => loop(i));
  };
  for (let i = 0; i < loops; i += 1) loop(i);
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const before = opened;
  const start = Date.now();
  const result = await adminRounds();
  const rate = ((opened - before) * 1000) / Math.max(Date.now() - start, 1);
  running = false;
  return { what: 'flood', loops, hostile_connections_per_s: Math.round(rate), ...result };
}

async function cycles(count) {
  const marks = {};
  const started = Date.now();
  for (let i = 1; i <= count; i += 1) {
    const frames = await exchange(loginAndReload, reloaded);
    if (!reloaded(frames)) throw new Error(`cycle ${i}: no reply`);
    if (i === 1 || i === 1000 || i % 10000 === 0 || i === count) marks[i] = residentKiB();
  }
  return { what: 'cycles', cycles: count, seconds: (Date.now() - started) / 1000,
           rss_kib: marks, growth_after_1000_kib: marks[count] - marks[1000] };
}

// One login with `password` from `localAddress`: 'answered' (a verdict came), 'unanswered' (the
// server closed the connection without one) or 'timeout'; with the milliseconds it took.
function login(password, localAddress, { thenReload = false } = {}) {
  return new Promise((resolve) => {
    const start = process.hrtime.bigint();
    let buffer = Buffer.alloc(0);
    let verdict = null;
    const done = (outcome) => {
      clearTimeout(timer);
      socket.destroy();
      resolve({ outcome, verdict, ms: Number(process.hrtime.bigint() - start) / 1e6 });
    };
    const request = thenReload ? loginAndReload : frame(5, 3, password);
    const socket = net.connect({ host: '127.0.0.1', port: PORT, localAddress }, () => socket.write(request));
    const timer = setTimeout(() => done('timeout'), GUESS_MS);
    socket.on('data', (chunk) => {
      const split = splitFrames(Buffer.concat([buffer, chunk]));
      buffer = split.rest;
      for (const f of split.frames) {
        if (f.type === 2) verdict = f.id;
        if (verdict === -1 || (!thenReload && verdict !== null) || (f.id === 2 && f.type === 0)) {
          done('answered');
          return;
        }
      }
    });
    socket.on('error', () => {});
    socket.on('close', () => done(verdict === null ? 'unanswered' : 'answered'));
  });
}

// The i-th of the loopback addresses the guesser uses: 127.0.0.1, 127.0.0.2, ... 127.0.0.250,
// 127.0.1.1, ...
function loopbackAddress(i) { return `127.0.${Math.floor(i / 250)}.${1 + (i % 250)}`; }

// PARALLEL loops of wrong passwords until `running()` is false; each connection comes from the
// next of `addresses` loopback addresses. Counts verdicts and connections closed without one.
function guesser(addresses, parallel, running) {
  const counts = { answered: 0, unanswered: 0, timeout: 0 };
  let next = 0;
  const loop = async () => {
    while (running()) {
      const from = loopbackAddress(next % addresses);
      next += 1;
      const result = await login('guess', from);
      if (!running()) return;
      counts[result.outcome] += 1;
    }
  };
  const loops = Array.from({ length: parallel }, loop);
  return { counts, finished: Promise.all(loops) };
}

async function guesses(seconds, addresses, parallel) {
  const end = Date.now() + seconds * 1000;
  const { counts, finished } = guesser(addresses, parallel, () => Date.now() < end);
  await finished;
  return { what: 'guesses', seconds, addresses, parallel, answered: counts.answered,
           refused_unanswered: counts.unanswered, timed_out: counts.timeout,
           answered_per_minute: Math.round((counts.answered * 60) / seconds) };
}

async function besieged(rounds, addresses, parallel) {
  let running = true;
  const { counts, finished } = guesser(addresses, parallel, () => running);
  await new Promise((resolve) => setTimeout(resolve, 15000));
  const before = { ...counts };
  const start = Date.now();
  const times = [];
  let refused = 0;
  for (let round = 0; round < rounds; round += 1) {
    const result = await login(PASSWORD, undefined, { thenReload: true });
    if (result.outcome === 'answered' && result.verdict === 1) times.push(result.ms);
    else refused += 1;
  }
  const seconds = (Date.now() - start) / 1000;
  running = false;
  await finished;
  times.sort((a, b) => a - b);
  return { what: 'besieged', addresses, parallel, admin_rounds: rounds, admin_in: times.length,
           admin_refused_or_timed_out: refused,
           admin_median_ms: times.length ? Math.round(times[Math.floor(times.length / 2)]) : null,
           admin_max_ms: times.length ? Math.round(times[times.length - 1]) : null,
           guesses_answered_per_minute: Math.round(((counts.answered - before.answered) * 60) / seconds) };
}

async function main() {
  if (!PORT || !PID || !PASSWORD ||
      !['crowd', 'flood', 'cycles', 'guesses', 'besieged'].includes(what)) {
    console.error('usage: TARNWICK_RCON_PASSWORD=... rcon_measure.js PORT SERVER_PID ' +
                  'crowd|flood|cycles|guesses|besieged [N [ADDRESSES [PARALLEL]]]');
    process.exit(2);
  }
  const runs = { crowd: () => crowd(Number(countText) || 200),
                 flood: () => flood(Number(countText) || 50),
                 cycles: () => cycles(Number(countText) || 100000),
                 guesses: () => guesses(Number(countText) || 130, Number(addressesText) || 1,
                                        Number(parallelText) || 1),
                 besieged: () => besieged(Number(countText) || 10, Number(addressesText) || 16,
                                          Number(parallelText) || 16) };
  console.log(JSON.stringify(await runs[what]()));
  process.exit(0);
}

main().catch((error) => { console.error(`rcon_measure: ${error.message}`); process.exit(1); });
