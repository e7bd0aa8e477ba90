// DOVRIN.EXE on an 8086 or a 286, in DOSBox-X built for node (the npm package `emulators`,
// installed at test time): a line that says why, ERRORLEVEL 1 and no record. On a CPU of today
// (`auto`) it still runs and writes its record.
//   node old_cpu.js EMULATORS_DIR DOS_BUILD 8086|286|auto [RESIDENT]
// RESIDENT, a program of DOS_BUILD, is loaded before the run (VIDEOBP.COM: the refusal keeps
// what it needs across the video BIOS's calls).
// One emulator in each process, which ends as soon as the results are in: an emulator that has
// been shut down goes on calling into its WebAssembly for a while, and crashes the next one.
// The emulator also crashes by itself now and then ("unreachable" in its WebAssembly, with a
// program that does nothing as well, in about one start of five): such a crash, and only that,
// is tried again in a fresh process, up to five starts in all.
'use strict';
const assert = require('node:assert');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const [emulatorsDir, dosBuild, cpu, resident] = process.argv.slice(2);
const attempt = process.env.DOVRIN_OLD_CPU_START;
const EmulatorCrashed = 3;
// The emulator itself crashes now and then, more often on a loaded machine (three times in a
// row was seen on two busy cores): only such a crash is tried again.
const Starts = 5;
if (attempt === undefined) {
    for (let tries = 1;; ++tries) {
        const child = childProcess.spawnSync(
            process.execPath, [__filename, ...process.argv.slice(2)],
            {stdio: 'inherit', env: {...process.env, DOVRIN_OLD_CPU_START: String(tries)}});
        if (child.status === EmulatorCrashed && tries === Starts) {
            console.log(`the emulator crashed at each of its ${Starts} starts`);
        }
        if (child.status !== EmulatorCrashed || tries === Starts) {
            process.exit(child.status === 0 ? 0 : 1);
        }
        console.log(`the emulator crashed (start ${tries} of ${Starts}); once more`);
    }
}
process.on('uncaughtException', (error) => {
    if (error instanceof WebAssembly.RuntimeError) {
        process.exit(EmulatorCrashed);
    }
    console.log(`not ok - ${error.stack || error}\n0 passed, 1 failed`);
    process.exit(1);
});

const dist = path.resolve(emulatorsDir, 'dist') + path.sep;
require(dist + 'emulators.js');
const emulators = globalThis.emulators;
emulators.pathPrefix = dist;

const Done = 'CASE-DONE';
const BatchSeconds = 60;
// The status as the batch file finds it; CELLS.COM (8086 code) dumps the screen.
const batch = [
    '@ECHO OFF', ...(resident ? [resident] : []), 'CLS', 'DOVRIN.EXE', 'IF ERRORLEVEL 2 GOTO two', 'IF ERRORLEVEL 1 GOTO one',
    'ECHO 0 >ST.TXT', 'GOTO shown', ':one', 'ECHO 1 >ST.TXT', 'GOTO shown', ':two',
    'ECHO 2 >ST.TXT', ':shown', 'CELLS.COM SCREEN.DMP', 'ECHO ' + Done, ''
].join('\r\n');

// Each file as a copy of its own: a view into node's shared buffer pool arrives damaged.
function file(name, contents) {
    return {path: name, contents: new Uint8Array(contents)};
}

async function run() {
    const conf = `[cpu]\ncputype=${cpu}\ncore=normal\n[autoexec]\nmount c .\nc:\ncall RUN.BAT\n`;
    const ci = await emulators.dosboxXNode([
        {dosboxConf: conf, jsdosConf: {version: '8'}},
        file('DOVRIN.EXE', fs.readFileSync(path.join(dosBuild, 'DOVRIN.EXE'))),
        file('CELLS.COM', fs.readFileSync(path.join(dosBuild, 'CELLS.COM'))),
        ...(resident ? [file(resident, fs.readFileSync(path.join(dosBuild, resident)))] : []),
        file('RUN.BAT', Buffer.from(batch, 'latin1')),
    ]);
    try {
        let output = '';
        const done = new Promise((resolve) => ci.events().onStdout((text) => {
            output += text;
            if (output.includes(Done + '\n') || output.includes(Done + '\r')) {
                resolve(true);
            }
        }));
        // Only a batch that hangs reaches this: a run takes 1.5 s here, 9 s on two cores
        // shared with six busy loops.
        let timer;
        const ended = await Promise.race([
            done,
            new Promise((resolve) => { timer = setTimeout(() => resolve(false), BatchSeconds * 1000); })
        ]);
        clearTimeout(timer);
        assert.ok(ended, `timed out: the batch file had not ended after ${BatchSeconds} s at cputype=${cpu}`);
        // Its files are read with the emulator stopped: read while it runs, they can crash it.
        ci.pause();
        const names = [];
        const walk = (node, prefix) => {
            for (const child of node.nodes || []) {
                names.push(prefix + child.name);
                walk(child, prefix + child.name + '/');
            }
        };
        walk(await ci.fsTree(), '');
        const read = async (name) => Buffer.from(await ci.fsReadFile(name));
        const screen = await read('SCREEN.DMP');
        const rows = [];
        for (let row = 0; row < 25; ++row) {
            let text = '';
            for (let column = 0; column < 80; ++column) {
                text += String.fromCharCode(screen[(row * 80 + column) * 2]);
            }
            rows.push(text.trimEnd());
        }
        const status = Number((await read('ST.TXT')).toString('latin1').trim());
        const records = names.filter((name) => /LASTTIME\.TXT$/i.test(name));
        const record = records.length ? await read(records[0]) : null;
        return {status, rows, records, record};
    } finally {
        ci.pause();
    }
}

function check(result) {
    if (cpu === 'auto') {
        assert.strictEqual(result.status, 0);
        assert.match(result.rows[0], /^DOVRIN\.EXE v2\.0 /);
        assert.strictEqual(result.rows[2], 'Successful!');
        assert.deepStrictEqual(result.records, ['LASTTIME.TXT']);
        assert.strictEqual(result.record.length, 64);
        assert.match(
            result.record.toString('latin1'),
            /^Last successful transfer with hub : \w{3} \w{3} \d\d \d\d:\d\d:\d\d \d{4}\r\n\r\n$/);
        return;
    }
    assert.strictEqual(result.rows[0], 'DOVRIN.EXE needs a 386 or later.');
    assert.deepStrictEqual(result.rows.slice(1).filter((row) => row !== ''), []);
    assert.strictEqual(result.status, 1);
    assert.deepStrictEqual(result.records, []);
}

const name = (cpu === 'auto' ? 'a CPU of today: the run as ever'
                             : `cputype=${cpu}: the reason, ERRORLEVEL 1, no record`) +
             (resident ? `, under ${resident}` : '');
run().then(check).then(() => {
    console.log(`ok - ${name}\n1 passed, 0 failed`);
    process.exit(0);
}, (error) => {
    console.log(`not ok - ${name}\n${error.stack || error}\n0 passed, 1 failed`);
    process.exit(1);
});
