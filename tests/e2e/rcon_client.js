#!/usr/bin/env node
// Sends RCON commands to a server and prints each reply as one JSON line on stdout.
//
//   TARNWICK_RCON_PASSWORD=... node rcon_client.js [--raw | --client NAME] HOST PORT COMMAND...
//
// Default: the third-party client rcon-client (pinned in package.json), the way an admin tool
// would talk to the server. All commands are sent at once, so the library has to match replies
// to requests by id. It keeps the ids to itself, so lines carry the command and the body:
//   {"client":"rcon-client","command":"tw.reload","body":"..."}
// --client rcon-srcds | dathost-rcon-client: those third-party clients (also pinned), one command
// at a time, as they allow; lines as above with their name.
// --raw: a minimal client on node's net module that chooses the ids itself (1001, 1002, ...),
// pipelines every command, and checks each reply carries the id of its own command:
//   {"client":"raw","id":1001,"command":"tw.reload","body":"..."}
//
// Exit status: 0 ok, 1 login refused, 2 usage or connection error, 3 replies missing or carrying
// an id no command had. The password only comes from the environment, never the command line
// (where other users could read it), and is never printed.

'use strict';

const net = require('net');
const { encodeFrame } = require('./rcon_frame');

const SERVERDATA_AUTH = 3;
const SERVERDATA_AUTH_RESPONSE = 2;
const SERVERDATA_EXECCOMMAND = 2;
const SERVERDATA_RESPONSE_VALUE = 0;
const TIMEOUT_MS = 5000;

class ExitError extends Error {
  constructor(code, message) {
    super(message);
    this.code = code;
  }
}

const CLIENTS = ['raw', 'rcon-client', 'rcon-srcds', 'dathost-rcon-client'];

function parseArgs(argv) {
  let client = 'rcon-client';
  let rest = argv;
  if (argv[0] === '--raw') {
    client = 'raw';
    rest = argv.slice(1);
  } else if (argv[0] === '--client') {
    client = argv[1];
    rest = argv.slice(2);
  }
  const [host, portText, ...commands] = rest;
  const port = Number(portText);
  if (!CLIENTS.includes(client) || !host || !Number.isInteger(port) || port <= 0 || port > 65535) {
    throw new ExitError(2, 'usage: rcon_client.js [--raw | --client NAME] HOST PORT COMMAND...');
  }
  const password = process.env.TARNWICK_RCON_PASSWORD;
  if (!password) throw new ExitError(2, 'TARNWICK_RCON_PASSWORD is not set');
  return { client, host, port, password, commands };
}

async function runLibrary({ host, port, password, commands }) {
  const { Rcon } = require('rcon-client');
  const rcon = new Rcon({ host, port, password, timeout: TIMEOUT_MS,
                          maxPending: Math.max(commands.length, 1) });
  // The library reports socket errors as events too; they also reject the pending call.
  rcon.on('error', () => {});
  try {
    await rcon.connect();
  } catch (error) {
    if (/Authentication failed/.test(error.message)) throw new ExitError(1, 'login refused');
    throw new ExitError(2, `cannot connect: ${error.message}`);
  }
  try {
    const bodies = await Promise.all(commands.map((command) => rcon.send(command)));
    commands.forEach((command, i) => {
      console.log(JSON.stringify({ client: 'rcon-client', command, body: bodies[i] }));
    });
  } catch (error) {
    throw new ExitError(3, `command failed: ${error.message}`);
  } finally {
    await rcon.end().catch(() => {});
  }
}

function printReply(client, command, body) {
  console.log(JSON.stringify({ client, command, body }));
}

// rcon-srcds: one command in flight at a time (it tells replies apart by a small random id).
async function runSrcds({ host, port, password, commands }) {
  const RCON = require('rcon-srcds').default;
  const rcon = new RCON({ host, port, timeout: TIMEOUT_MS, encoding: 'utf8' });
  try {
    await rcon.authenticate(password);
  } catch (error) {
    if (/Unable to authenticate/.test(error.message)) throw new ExitError(1, 'login refused');
    throw new ExitError(2, `cannot connect: ${error.message}`);
  }
  try {
    for (const command of commands) printReply('rcon-srcds', command, await withTimeout(rcon.execute(command)));
  } catch (error) {
    throw new ExitError(3, `command failed: ${error.message}`);
  } finally {
    await rcon.disconnect().catch(() => {});
  }
}

// dathost-rcon-client: one command at a time (it takes each chunk of the stream as one reply).
async function runDathost({ host, port, password, commands }) {
  const { Rcon } = await import('dathost-rcon-client');
  const rcon = new Rcon({ host, port, password, timeout: TIMEOUT_MS });
  try {
    await rcon.connect();
  } catch (error) {
    if (/Authentication error/.test(String(error))) throw new ExitError(1, 'login refused');
    throw new ExitError(2, `cannot connect: ${error.message || error}`);
  }
  try {
    for (const command of commands) printReply('dathost-rcon-client', command, await rcon.send(command));
  } catch (error) {
    throw new ExitError(3, `command failed: ${error.message}`);
  } finally {
    rcon.disconnect();
  }
}

// rcon-srcds waits for ever on a reply that does not come; this gives up after TIMEOUT_MS.
function withTimeout(promise) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error('no reply in time')), TIMEOUT_MS);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

const encode = encodeFrame;

// Splits the byte stream into frames; throws on a frame no Source server would send.
function* frames(state, chunk) {
  state.buffer = Buffer.concat([state.buffer, chunk]);
  while (state.buffer.length >= 4) {
    const size = state.buffer.readInt32LE(0);
    if (size < 10 || size > 4096) throw new ExitError(3, `bad frame size ${size}`);
    if (state.buffer.length < size + 4) return;
    const frame = state.buffer.subarray(0, size + 4);
    state.buffer = state.buffer.subarray(size + 4);
    yield {
      id: frame.readInt32LE(4),
      type: frame.readInt32LE(8),
      body: frame.toString('utf8', 12, size + 2),
    };
  }
}

function runRaw({ host, port, password, commands }) {
  const AUTH_ID = 1000;
  // Sent after the commands: the server echoes it once everything before it was answered.
  const END_ID = 999;
  const ids = commands.map((_, i) => 1001 + i);
  const bodies = new Map(ids.map((id) => [id, null]));
  return new Promise((resolve, reject) => {
    const state = { buffer: Buffer.alloc(0), authenticated: false, ended: false };
    const socket = net.connect({ host, port });
    const fail = (error) => {
      socket.destroy();
      reject(error);
    };
    const timer = setTimeout(() => fail(new ExitError(3, 'no complete reply in time')), TIMEOUT_MS);
    const finish = () => {
      clearTimeout(timer);
      ids.forEach((id, i) => {
        console.log(JSON.stringify({ client: 'raw', id, command: commands[i], body: bodies.get(id) }));
      });
      socket.end();
      resolve();
    };
    socket.on('error', (error) => fail(new ExitError(2, `connection error: ${error.message}`)));
    socket.on('close', () => {
      clearTimeout(timer);
      reject(new ExitError(state.authenticated ? 3 : 1, 'server closed the connection'));
    });
    socket.on('connect', () => socket.write(encode(AUTH_ID, SERVERDATA_AUTH, password)));
    socket.on('data', (chunk) => {
      try {
        for (const frame of frames(state, chunk)) {
          if (!state.authenticated) {
            // Source servers send an empty RESPONSE_VALUE ahead of the verdict; skip it if any.
            if (frame.type !== SERVERDATA_AUTH_RESPONSE) continue;
            if (frame.id !== AUTH_ID) throw new ExitError(1, 'login refused');
            state.authenticated = true;
            const requests = ids.map((id, i) => encode(id, SERVERDATA_EXECCOMMAND, commands[i]));
            requests.push(encode(END_ID, SERVERDATA_RESPONSE_VALUE, ''));
            socket.write(Buffer.concat(requests));
            continue;
          }
          if (frame.id === END_ID) {
            state.ended = true;
          } else if (bodies.has(frame.id)) {
            bodies.set(frame.id, (bodies.get(frame.id) ?? '') + frame.body);
          } else {
            throw new ExitError(3, `reply with id ${frame.id}, which no command had`);
          }
        }
        if (state.ended && [...bodies.values()].every((body) => body !== null)) {
          socket.removeAllListeners('close');
          finish();
        }
      } catch (error) {
        socket.removeAllListeners('close');
        clearTimeout(timer);
        fail(error);
      }
    });
  });
}

async function main() {
  try {
    const options = parseArgs(process.argv.slice(2));
    const run = { raw: runRaw, 'rcon-client': runLibrary, 'rcon-srcds': runSrcds,
                  'dathost-rcon-client': runDathost }[options.client];
    await run(options);
  } catch (error) {
    console.error(`rcon_client: ${error.message}`);
    process.exitCode = error instanceof ExitError ? error.code : 2;
  }
}

main();
