// Loads the report command's HTML page in Debian's Chromium with the network off and checks what
// a reader gets: no console error, no request of any kind, one script (the page's own table
// sorting, which must work), the numbers of its tables equal to the records the same run
// prints, and, for a hostile log, nothing of the log running. Saves screenshots 1280 px wide
// (light and dark) and the printed PDF beside the page, for a person to look at.
//
//   node page_test.mjs --binary QUELBRIN --node-dir DIR --out DIR --name NAME
//                      (--log LOG... | --hostile)
//
// Exits 1 with the reason when anything fails, Chromium not starting included.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';

const args = { log: [] };
for (let i = 2; i < process.argv.length; ++i) {
    const a = process.argv[i];
    if (a === '--hostile') args.hostile = true;
    else if (a === '--log') args.log.push(process.argv[++i]);
    else args[a.replace(/^--/, '').replace(/-(.)/g, (_, c) => c.toUpperCase())] = process.argv[++i];
}

const failures = [];
const check = (ok, what) => {
    if (!ok) failures.push(what);
};
const finish = () => {
    if (failures.length) {
        console.error(`FAILED (${failures.length}):\n  ` + failures.slice(0, 40).join('\n  '));
        process.exit(1);
    }
    console.log(`page test ${args.name}: all checks passed`);
    process.exit(0);
};

fs.mkdirSync(args.out, { recursive: true });
const pagePath = path.join(args.out, `${args.name}.html`);

// The hostile log: markup, attribute breaks, a style end, overlong and invalid UTF-8 in every
// field a line has, each trying to run code that the page would notice.
function writeHostileLog(file) {
    const run = 'window.__ran=(window.__ran||0)+1';
    const noSpace = [
        `<script>${run}</script>`,
        `"onload="${run}`,
        `'onmouseover='${run}`,
        `</style><script>${run}</script>`,
        `<img/src=x/onerror=${run}>`,
        `<svg/onload=${run}>`,
        `</title></textarea><script>${run}</script>`,
        `javascript:${run}`,
    ];
    const bad = [
        Buffer.from([0xff, 0xfe]),
        Buffer.from([0xc0, 0xbc]),  // an overlong '<'
        Buffer.from([0xe2, 0x80, 0xae]),  // right-to-left override
        Buffer.from([0x80]),
        Buffer.from([0xc3, 0x28]),
        Buffer.from([0x1b, 0x5b, 0x32, 0x4a]),  // ESC [2J
    ];
    const lines = [];
    noSpace.forEach((p, i) => {
        const b = bad[i % bad.length];
        // The odd bytes before the markup in one line, after it in the next, so that markup let
        // through would be whole and run.
        const field = (s) => Buffer.concat(i % 2 ? [b, Buffer.from(s)] : [Buffer.from(s), b]);
        lines.push(Buffer.concat([
            field(p), Buffer.from(' '), field(p), Buffer.from(' '), field(p),
            Buffer.from(' ['), field(i % 2 ? p : '10/Oct/2000:13:55:36 -0700'), Buffer.from('] "'),
            field(`GET /${p}`), Buffer.from(' HTTP/1.0" '), Buffer.from(String([200, 404, 500, 302][i % 4])),
            Buffer.from(' 123 "'), field(p), Buffer.from('" "'), field(`Mozilla ${p}`), Buffer.from('"\n'),
        ]));
        // A method of its own, and a request that is all markup.
        lines.push(Buffer.concat([
            Buffer.from(`10.0.0.${i} - - [10/Oct/2000:14:55:36 -0700] "`), field(p), Buffer.from(' '),
            field(p), Buffer.from(` HTTP/1.1" 404 5 "-" "`), field(p), Buffer.from('"\n'),
        ]));
    });
    fs.writeFileSync(file, Buffer.concat(lines));
}

let logs = args.log;
if (args.hostile) {
    const file = path.join(args.out, `${args.name}.log`);
    writeHostileLog(file);
    logs = [file];
}

// The page and the records of the same run: the JSON document where the program writes one,
// else the TSV records.
const help = spawnSync(args.binary, ['--help']).stdout.toString();
const json = help.includes('--json');
const run = spawnSync(args.binary,
                      ['--report', ...(json ? ['--json', '--panels', 'all'] : ['--tsv']), '--html', pagePath, ...logs],
                      { maxBuffer: 1 << 30 });
if (run.status !== 0) {
    console.error(`quelbrin exited ${run.status}: ${run.stderr}`);
    process.exit(1);
}

// TSV fields back to their bytes (latin1 strings, one character a byte): the records are read
// as bytes, since a field holds the log's bytes as they are, valid UTF-8 or not.
const unTsv = (field) => field.replace(
    /\\(x([0-9a-f]{2})|.)/g,
    (_, e, hex) => hex ? String.fromCharCode(parseInt(hex, 16))
                       : ({ '\\': '\\', t: '\t', n: '\n', r: '\r', '0': '\0' })[e]);
// A JSON string back to its bytes: a doubled backslash is one, \xhh the byte hh, any other
// character its UTF-8.
const unJson = (s) => {
    let out = '';
    for (let i = 0; i < s.length;) {
        if (s[i] === '\\' && s[i + 1] === '\\') {
            out += '\\';
            i += 2;
        } else if (s[i] === '\\' && s[i + 1] === 'x') {
            out += String.fromCharCode(parseInt(s.substr(i + 2, 2), 16));
            i += 4;
        } else {
            const ch = String.fromCodePoint(s.codePointAt(i));
            out += unescape(encodeURIComponent(ch));
            i += ch.length;
        }
    }
    return out;
};
// One shape for both: the summary, the hosts and statuses, and the panels where JSON has them.
const records = { host: [], status: [] };
if (json) {
    const doc = JSON.parse(run.stdout.toString('utf8'));
    records.requests = BigInt(doc.requests);
    records.bytes = BigInt(doc.bytes_text);
    records.malformed = BigInt(doc.malformed);
    records.filtered = BigInt(doc.filtered);
    records.host = doc.hosts.map((h) => [unJson(h.host), BigInt(h.hits), BigInt(h.bytes)]);
    records.status = doc.statuses.map((s) => [String(s.status), BigInt(s.count)]);
    records.panels = doc;
} else {
    for (const line of run.stdout.toString('latin1').split('\n')) {
        const [kind, ...fields] = line.split('\t');
        if (kind === 'requests') records.requests = BigInt(fields[0]);
        if (kind === 'bytes') records.bytes = BigInt(fields[0]);
        if (kind === 'malformed') records.malformed = BigInt(fields[0]);
        if (kind === 'host') records.host.push([unTsv(fields[0]), BigInt(fields[1]), BigInt(fields[2])]);
        if (kind === 'status') records.status.push([fields[0], BigInt(fields[1])]);
    }
}

const require = createRequire(path.join(path.resolve(args.nodeDir), 'package.json'));
const { chromium } = require('playwright-core');
const flags = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
               '--disable-background-networking', '--disable-component-update', '--disable-sync',
               '--disable-domain-reliability', '--host-resolver-rules=MAP * ~NOTFOUND'];

async function openContext(options) {
    const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'quelbrin-chromium-'));
    try {
        const context = await chromium.launchPersistentContext(userDataDir, {
            executablePath: '/usr/bin/chromium', headless: true, args: flags,
            viewport: { width: 1280, height: 900 }, offline: true, ...options,
        });
        return { context, userDataDir };
    } catch (e) {
        console.error(`Chromium could not start (/usr/bin/chromium; tools/install-deps installs ` +
                      `it): ${e.message}`);
        process.exit(1);
    }
}

const pageUrl = pathToFileURL(pagePath).href;

// Loads the page and gathers what happened: console errors, requests, scripts compiled in the
// page's own world, policy violations.
async function load(context) {
    const seen = { errors: [], requests: [], violations: 0, scripts: [] };
    await context.route('**/*', (route) => {
        const url = route.request().url();
        if (url === pageUrl) return route.continue();
        seen.requests.push(url);
        return route.abort();
    });
    const page = await context.newPage();
    page.on('console', (m) => { if (m.type() === 'error') seen.errors.push(m.text()); });
    page.on('pageerror', (e) => seen.errors.push(String(e)));
    page.on('request', (r) => { if (r.url() !== pageUrl) seen.requests.push(r.url()); });
    await page.addInitScript(() => {
        window.__violations = 0;
        document.addEventListener('securitypolicyviolation', () => { window.__violations++; });
    });
    // Every script that V8 compiles for the page's main world, named by its URL.
    const cdp = await context.newCDPSession(page);
    const mainContexts = new Set();
    cdp.on('Runtime.executionContextCreated', (e) => {
        if (e.context.auxData && e.context.auxData.isDefault) mainContexts.add(e.context.id);
    });
    // Scripts that failed to compile count too: they were given to the engine.
    for (const event of ['Debugger.scriptParsed', 'Debugger.scriptFailedToParse']) {
        cdp.on(event, (e) => {
            if (mainContexts.has(e.executionContextId) && e.url === pageUrl) seen.scripts.push(e);
        });
    }
    await cdp.send('Runtime.enable');
    await cdp.send('Debugger.enable');
    await page.goto(pageUrl, { waitUntil: 'load' });
    // Give anything queued by the page (timers, handlers of loaded images) its turn.
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
    seen.violations = await page.evaluate(() => window.__violations);
    return { page, seen };
}

function expectQuiet(seen, where) {
    check(seen.errors.length === 0, `${where}: console errors: ${seen.errors.join(' | ')}`);
    check(seen.requests.length === 0, `${where}: requests: ${seen.requests.join(' ')}`);
    check(seen.violations === 0, `${where}: ${seen.violations} policy violations`);
    check(seen.scripts.length === 1,
          `${where}: ${seen.scripts.length} scripts compiled in the page, expected its own one`);
}

// What the page shows of log text, back to the log's bytes (latin1): each \xHH inside a mark
// is that byte, everything else is UTF-8 text.
async function tableRows(page, id) {
    return page.evaluate((id) => {
        const bytes = (cell) => {
            let out = '';
            for (const n of cell.childNodes) {
                if (n.nodeType === 1 && n.classList.contains('x')) {
                    out += n.textContent.replace(/\\x([0-9A-F]{2})/g,
                                                 (_, h) => String.fromCharCode(parseInt(h, 16)));
                } else {
                    out += unescape(encodeURIComponent(n.textContent));
                }
            }
            return out;
        };
        const table = document.getElementById(id);
        if (!table) return null;
        return [...table.tBodies[0].rows].map((r) => [...r.cells].map(
            (c) => ({ text: c.textContent, bytes: bytes(c) })));
    }, id);
}

const num = (text) => BigInt(text.replace(/[^0-9-]/g, '') || '0');

const iso = (text) => {  // "2024-03-31 01:00 +01:00" to "2024-03-31T01:00:00+01:00"
    const [date, time, offset] = text.split(' ');
    return `${date}T${time}:00${offset}`;
};

async function compareWithRecords(page) {
    const summary = await page.evaluate(() => Object.fromEntries(
        [...document.querySelectorAll('dd[id]')].map((d) => [d.id, d.textContent])));
    check(num(summary.requests) === records.requests,
          `requests ${summary.requests} against ${records.requests}`);
    check(summary.traffic.includes(`(${records.bytes.toLocaleString('en-US')} `),
          `traffic ${summary.traffic} against ${records.bytes} bytes`);
    check(num(summary.malformed) === records.malformed,
          `malformed ${summary.malformed} against ${records.malformed}`);
    if (records.filtered !== undefined) {
        check(num(summary.filtered) === records.filtered, `filtered ${summary.filtered}`);
    }
    check(num(summary.hostcount) === BigInt(records.host.length), `hosts ${summary.hostcount}`);

    const hosts = await tableRows(page, 'hosts');
    check(hosts.length === Math.min(100, records.host.length),
          `${hosts.length} host rows of ${records.host.length}`);
    hosts.forEach((row, i) => {
        const [host, hits, bytes] = records.host[i];
        check(row[0].bytes === host, `host row ${i}: ${row[0].text} against ${host}`);
        check(num(row[1].text) === hits, `host row ${i} hits ${row[1].text} vs ${hits}`);
        check(num(row[2].text) === bytes, `host row ${i} bytes ${row[2].text} vs ${bytes}`);
    });
    const codes = await tableRows(page, 'codes');
    check(codes.length === Math.min(100, records.status.length), `${codes.length} status rows`);
    const classes = [0n, 0n, 0n, 0n, 0n];
    for (const [code, count] of records.status) {
        const n = Number(code);
        classes[n >= 200 && n < 600 ? Math.floor(n / 100) - 2 : 4] += count;
    }
    codes.forEach((row, i) => {
        const [code, count] = records.status[i];
        check(row[0].text === code && num(row[1].text) === count,
              `status row ${i}: ${row.map((c) => c.text)} against ${records.status[i]}`);
    });
    const classRows = await tableRows(page, 'classes');
    classRows.forEach((row, k) => check(num(row[1].text) === classes[k],
                                        `class ${row[0].text}: ${row[1].text} vs ${classes[k]}`));
    if (records.panels) await comparePanels(page, records.panels);
}

// The panels against the JSON document of the same run.
async function comparePanels(page, doc) {
    check(doc.time && doc.paths && doc.errors && doc.referrers && doc.agents && doc.hoststatus,
          'the run with --html computes every panel');
    if (!doc.time) return;
    const classNames = ['2xx', '3xx', '4xx', '5xx', 'other'];
    const time = await tableRows(page, 'time');
    if (doc.time.rows.length <= 2000) {
        check(time.length === doc.time.rows.length,
              `${time.length} time rows against ${doc.time.rows.length}`);
        time.forEach((row, i) => {
            const r = doc.time.rows[i] || {};
            const values = [r.requests, r.bytes, ...classNames.map((c) => r[c])];
            check(iso(row[0].text) === r.start &&
                      values.every((v, k) => num(row[k + 1].text) === BigInt(v)),
                  `time row ${i}: ${row.map((c) => c.text)} against ${JSON.stringify(r)}`);
        });
    }
    let total = 0n;
    for (const row of time) total += num(row[1].text);
    check(total + BigInt(doc.time.notime) === records.requests,
          `time rows add up to ${total} + ${doc.time.notime} no time`);
    for (const [id, values] of [['hours', doc.time.hours], ['weekdays', doc.time.weekdays]]) {
        const rows = await tableRows(page, id);
        check(rows.length === values.length &&
                  rows.every((row, i) => num(row[1].text) === BigInt(values[i])),
              `${id}: ${rows.map((r) => r[1].text)} against ${values}`);
    }
    const keyed = [
        ['paths', (r) => [r.method, r.path], (r) => [r.hits, r.bytes]],
        ['errors', (r) => [String(r.status), r.method, r.path], (r) => [r.hits]],
        ['referrers', (r) => [r.referrer], (r) => [r.hits]],
        ['agents', (r) => [r.agent], (r) => [r.hits, r.bytes]],
    ];
    for (const [id, keyOf, numbersOf] of keyed) {
        const rows = await tableRows(page, id);
        const all = doc[id];
        check(rows.length === Math.min(100, all.length), `${rows.length} ${id} rows of ${all.length}`);
        const note = await page.evaluate((id) =>
            document.getElementById(id).nextElementSibling.textContent, id);
        const total = note.match(/共\s*([0-9,]+)/);
        check(total && BigInt(total[1].replace(/,/g, '')) === BigInt(all.length),
              `${id} note: ${note}`);
        rows.forEach((row, i) => {
            const key = keyOf(all[i]).map(unJson);
            const numbers = numbersOf(all[i]);
            const ok = key.every((k, f) => row[f].bytes === k) &&
                       numbers.every((n, f) => num(row[key.length + f].text) === BigInt(n));
            check(ok, `${id} row ${i}: ${row.map((c) => c.text)} against ${JSON.stringify(all[i])}`);
        });
    }
    const hosts = await tableRows(page, 'hosts');
    hosts.forEach((row, i) => {
        const h = doc.hoststatus[i];
        check(classNames.every((c, k) => num(row[4 + k].text) === BigInt(h[c])),
              `host classes row ${i}: ${row.map((c) => c.text)} against ${JSON.stringify(h)}`);
    });
}

// A click on a heading sorts by that column: the page's script ran, under its policy.
async function checkSorting(page) {
    const hits = async () => (await tableRows(page, 'hosts')).map((r) => num(r[1].text));
    const before = await hits();
    if (before.length < 2) return;
    const heading = page.locator('#hosts th').nth(1);
    await heading.click();  // descending
    await heading.click();  // ascending
    const after = await hits();
    check(after.every((v, i) => i === 0 || after[i - 1] <= v), 'hits ascending after two clicks');
    check(after[0] <= before[before.length - 1], 'the sort reordered the rows');
}

async function checkNothingRan(page, where) {
    const state = await page.evaluate(() => ({
        ran: window.__ran,
        scripts: document.scripts.length,
        handlers: [...document.querySelectorAll('*')].flatMap(
            (e) => [...e.attributes].filter((a) => /^on/i.test(a.name)).map((a) => a.name)),
        foreign: [...document.querySelectorAll('img,iframe,object,embed,link,a,form,textarea,' +
                                               'base,foreignObject,image,use,audio,video')]
                     .map((e) => e.tagName),
        title: document.title,
        shown: document.body.innerText.includes('<script>window.__ran'),
    }));
    check(state.ran === undefined, `${where}: log text ran ${state.ran} times`);
    check(state.scripts === 1, `${where}: ${state.scripts} script elements`);
    check(state.handlers.length === 0, `${where}: event handlers ${state.handlers}`);
    check(state.foreign.length === 0, `${where}: elements from the log ${state.foreign}`);
    check(state.title === '访问日志报告 - Quelbrin', `${where}: title ${state.title}`);
    check(state.shown, `${where}: the hostile text is not shown as text`);
}

const { context, userDataDir } = await openContext({});
try {
    const { page, seen } = await load(context);
    expectQuiet(seen, 'page');
    if (args.hostile) {
        await checkNothingRan(page, 'page');
        const marks = await page.evaluate(() => document.querySelectorAll('span.x').length);
        check(marks > 0, 'the invalid bytes are marked');
    }
    await compareWithRecords(page);
    await page.screenshot({ path: path.join(args.out, `${args.name}.png`), fullPage: true });
    await checkSorting(page);
    await page.emulateMedia({ colorScheme: 'dark' });
    await page.reload({ waitUntil: 'load' });
    await page.screenshot({ path: path.join(args.out, `${args.name}-dark.png`) });
    await page.emulateMedia({ colorScheme: 'light' });
    await page.pdf({ path: path.join(args.out, `${args.name}.pdf`), format: 'A4' });
    check(fs.statSync(path.join(args.out, `${args.name}.pdf`)).size > 1000, 'printed PDF');
} finally {
    await context.close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
}

if (args.hostile) {
    // Escaping alone holds: the same with the page's policy switched off.
    const { context: open, userDataDir: dir } = await openContext({ bypassCSP: true });
    try {
        const { page, seen } = await load(open);
        expectQuiet(seen, 'page without its policy');
        await checkNothingRan(page, 'page without its policy');
    } finally {
        await open.close();
        fs.rmSync(dir, { recursive: true, force: true });
    }
}
finish();
