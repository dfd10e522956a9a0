// Headless Chromium for the browser tests: Debian's chromium, driven by the pinned playwright-core
// (`make test` installs both).
'use strict';

const fs = require('fs');

const CHROMIUM = process.env.TW_CHROMIUM || '/usr/bin/chromium';
// The machine has no network: without these Chromium waits on connections it tries to open.
const FLAGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];
const TIMEOUT_MS = 30000;

function loadPlaywright() {
  try {
    return require('playwright-core');
  } catch (error) {
    console.error('playwright-core is not installed: run `npm ci --prefix tests/e2e` (make test ' +
      'does)');
    process.exit(1);
  }
}

// The browser, with a fresh profile folder of its own that close() removes.
async function launch() {
  if (!fs.existsSync(CHROMIUM)) {
    console.error(`no Chromium at ${CHROMIUM}: install Debian's chromium (make test does)`);
    process.exit(1);
  }
  return loadPlaywright().chromium.launch({
    executablePath: CHROMIUM, headless: true, args: FLAGS, timeout: TIMEOUT_MS,
  });
}

module.exports = { launch, TIMEOUT_MS };
