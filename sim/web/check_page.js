// The page's own script: it hands what the admin gives (a dropped file's bytes, the pasted text,
// the words of a search) to the compiled check and shows its answers. Every verdict, line and
// entry comes from the module (sim/web/check_page.cpp), which answers with the text
// `tarnwick-sim check --json` and `classes --json` print; nothing here judges a config.
// TW_MODULE_GZIP_BASE64 and TarnwickCheck come before this script (scripts/make_check_page.py).
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const encoder = new TextEncoder();
  let module = null;
  const listAllButton = $('list-all');  // taken out of the page and put back by search

  // The module's bytes, from the compressed copy the page holds (no request made).
  async function moduleBytes() {
    const raw = atob(TW_MODULE_GZIP_BASE64);
    const packed = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; ++i) packed[i] = raw.charCodeAt(i);
    const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  // Copies each byte array into the module's memory for the length of `use`, which gets a
  // pointer and a length for each.
  function withBytes(arrays, use) {
    const pointers = arrays.map((bytes) => {
      const at = module._malloc(Math.max(bytes.length, 1));
      if (!at) throw new Error('the page has no memory left for this file');
      module.HEAPU8.set(bytes, at);  // after malloc: a memory that grew has a new view
      return at;
    });
    try {
      return use(...pointers.flatMap((at, i) => [at, arrays[i].length]));
    } finally {
      pointers.forEach((at) => module._free(at));
    }
  }

  const answer = (pointer) => module.UTF8ToString(pointer);

  function element(tag, className, text) {
    const e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  async function copy(text, button) {
    let copied = false;
    try {
      await navigator.clipboard.writeText(text);
      copied = true;
    } catch (error) {
      const area = element('textarea');
      area.value = text;
      document.body.append(area);
      area.select();
      copied = document.execCommand('copy');
      area.remove();
    }
    button.textContent = copied ? 'Copied' : 'Select and copy it';
    setTimeout(() => { button.textContent = 'Copy'; }, 1500);
  }

  // A blueprint path that wraps only after a / or a . (never inside a name), as the report page's.
  function path(text) {
    const code = element('code', 'path');
    for (const part of text.split(/(?<=[/.])/)) {
      if (code.firstChild) code.append(element('wbr'));
      code.append(part);
    }
    return code;
  }

  // An IgnoreDinos entry with a button that copies it as a JSON string, quotes and all.
  function entry(tag, text) {
    const item = element(tag, 'entry');
    const button = element('button', 'copy', 'Copy');
    button.type = 'button';
    button.addEventListener('click', () => copy(JSON.stringify(text), button));
    item.append(path(text), button);
    return item;
  }

  // A list of the check's lines under its title, and how many the check left out, in its words.
  function list(article, title, className, lines, make, more = 0, what = '') {
    if (!lines.length && !more) return;
    article.append(element('h3', null, title));
    const ul = element('ul', className);
    lines.forEach((line, i) => ul.append(make(line, i)));
    article.append(ul);
    if (more) {
      const left = element('p', 'note more', `and ${more} more ${what}${more === 1 ? '' : 's'}, ` +
        'not listed');
      left.dataset.list = className;
      left.dataset.count = String(more);
      article.append(left);
    }
  }

  // One file's check, from its entry in the JSON document and the text of the same check.
  function result(file, exit, text, json) {
    const article = element('article', 'result');
    article.dataset.verdict = file.error !== undefined ? 'error' : file.verdict;
    article.dataset.exit = String(exit);
    article.append(element('h2', 'file', file.file));
    if (file.error !== undefined) {
      article.append(element('p', 'verdict status bad', file.error));
    } else {
      const tone = file.verdict !== 'accepted' ? 'bad' : file.warnings.length ? 'warn' : 'ok';
      article.append(element('p', `verdict status ${tone}`, file.verdict_line));
      if (file.verdict === 'refused' && !file.problems.length && file.reason !== null) {
        const logs = element('p', 'reason', 'The plugin logs: ');
        logs.append(element('span', 'text', file.reason));
        article.append(logs);
      }
      const line = (t) => element('li', 'text', t);
      // A problem, and beside it what to write instead where the check says.
      const problem = (t, i) => {
        const item = element('li');
        item.append(element('span', 'text problem', t));
        if (file.advice[i]) item.append('; ', element('span', 'text advice', file.advice[i]));
        return item;
      };
      list(article, 'What the server does with it', 'consequences', file.consequences, line);
      list(article, 'Problems', 'problems', file.problems, problem, file.more_problems,
        'problem');
      list(article, 'Warnings', 'warnings', file.warnings, line, file.more_warnings, 'warning');
      list(article, 'Notes', 'notes', file.notes, line, file.more_notes, 'note');
      list(article, 'Entries to put in IgnoreDinos', 'offered', file.offered,
        (t) => entry('li', t));
    }
    for (const [summary, className, body] of [
      ['As tarnwick-sim check prints it', 'as-text', text],
      ['As tarnwick-sim check --json prints it', 'as-json', json]]) {
      const details = element('details');
      details.append(element('summary', null, summary), element('pre', className, body));
      article.append(details);
    }
    return article;
  }

  let generation = 0;
  // Shows the checks of one action (a drop, a paste) in place of the last ones.
  function show(checks) {
    const articles = [];
    for (const { json, text } of checks) {
      const parsed = JSON.parse(json);
      for (const file of parsed.files) articles.push(result(file, parsed.exit, text, json));
    }
    $('results').replaceChildren(...articles);
    $('results').dataset.generation = String(++generation);
    markFirst('tw-first-answer');
  }

  const unreadable = (name, why) => {
    const json = JSON.stringify({ files: [{ file: name, error: why }], exit: 2 }, null, 2);
    return { json, text: `tarnwick-sim: ${why}\n` };
  };

  async function checkFile(file) {
    const name = encoder.encode(file.name);
    const refused = (json) => withBytes([name], (n, nSize) =>
      answer(module._tw_refuse_file(n, nSize, file.size, json)));
    if (refused(1)) return { json: refused(1), text: refused(0) };
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      return unreadable(file.name, `the browser cannot read ${file.name}: ${error.message}`);
    }
    return withBytes([name, bytes], (n, nSize, b, bSize) => ({
      json: answer(module._tw_check_file(n, nSize, b, bSize, 1)),
      text: answer(module._tw_check_file(n, nSize, b, bSize, 0)),
    }));
  }

  // The moments of the first action and of its answer, for the page's benchmark.
  const markFirst = (name) => {
    if (!performance.getEntriesByName(name).length) performance.mark(name);
  };

  async function checkFiles(files) {
    markFirst('tw-first-asked');
    const checks = [];
    for (const file of files) checks.push(await checkFile(file));
    show(checks);
  }

  // An empty box is checked only when asked (the button): emptied while typing, it leaves the
  // results shown, a dropped file's among them.
  function checkPasted(asked) {
    const text = $('paste').value;
    if (!text && !asked) return;
    markFirst('tw-first-asked');
    show([withBytes([encoder.encode(text)], (t, size) => ({
      json: answer(module._tw_check_text(t, size, 1)),
      text: answer(module._tw_check_text(t, size, 0)),
    }))]);
  }

  function classes(words) {
    return JSON.parse(withBytes([encoder.encode(words)], (w, size) =>
      answer(module._tw_classes(w, size))));
  }

  function showCreatures(words, creatures) {
    $('creatures').replaceChildren(...creatures.map((creature) => {
      const item = element('li');
      const about = creature.maps.join(', ') + (creature.confirmed ? '' : '; one source only');
      item.append(element('span', 'name', creature.name), ' ',
        element('span', 'note maps', `(${about})`), entry('div', creature.ignore_entry));
      return item;
    }));
    $('creatures').dataset.words = words;
  }

  // The creatures the words find; with no words only their number (the whole list, hundreds of
  // them, on request), so that the page is ready without drawing it.
  function search(listAll) {
    const words = $('search').value;
    const found = classes(words);
    const count = found.creatures.length;
    const dated = `the catalog (dated ${found.catalog_date})`;
    if (!words.trim() && !listAll) {
      $('found').replaceChildren(`${count} creatures in ${dated}: type words of a name or ` +
        'class path, or ', listAllButton, '.');
      showCreatures(words, []);
      return;
    }
    $('found').textContent = count
      ? `${count} ${count === 1 ? 'creature' : 'creatures'} of ${dated}; the line under each is ` +
        'its IgnoreDinos entry.'
      : `No creature of ${dated} matches. A creature newer than it, or a mod's, is not in it: ` +
        'its path is in the "Creatures per class" table of tarnwick-sim run.';
    showCreatures(words, found.creatures);
  }

  function later(action, ms) {
    let timer = 0;
    return () => {
      clearTimeout(timer);
      timer = setTimeout(action, ms);
    };
  }

  function start() {
    const drop = $('drop');
    drop.addEventListener('dragover', (event) => {
      event.preventDefault();
      drop.classList.add('over');
    });
    drop.addEventListener('dragleave', () => drop.classList.remove('over'));
    drop.addEventListener('drop', (event) => {
      event.preventDefault();
      drop.classList.remove('over');
      checkFiles(Array.from(event.dataTransfer.files));
    });
    // A file dropped beside the zone is not opened by the browser in place of the page.
    window.addEventListener('dragover', (event) => event.preventDefault());
    window.addEventListener('drop', (event) => event.preventDefault());
    $('choose').addEventListener('click', () => $('file').click());
    $('file').addEventListener('change', () => {
      checkFiles(Array.from($('file').files));
      $('file').value = '';
    });
    // Checked as the admin types, once the typing pauses, or at once with the button.
    let pasteTimer = 0;
    $('paste').addEventListener('input', () => {
      clearTimeout(pasteTimer);
      pasteTimer = setTimeout(() => checkPasted(false), 300);
    });
    $('check-pasted').addEventListener('click', () => {
      clearTimeout(pasteTimer);
      checkPasted(true);
    });
    $('search').addEventListener('input', later(() => search(false), 100));
    listAllButton.addEventListener('click', () => search(true));
    $('status').textContent = 'Ready: drop a file or paste its text.';
    document.body.dataset.ready = 'true';
    performance.mark('tw-ready');
    // The catalog is read at its first use; the count of its creatures reads it now, once the
    // page is ready.
    setTimeout(() => search(false), 0);
  }

  moduleBytes().then((bytes) => TarnwickCheck({ wasmBinary: bytes })).then((instance) => {
    module = instance;
    start();
  }, (error) => {
    $('status').textContent = `The check could not start: ${error}`;
    $('status').className = 'status bad';
  });
}());
