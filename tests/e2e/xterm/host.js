// The caller's terminal of the end-to-end tests as xterm.js has it: a
// headless xterm.js that the C++ harness (tests/e2e/harness_xterm.cc) feeds
// the door's output, that answers the door's questions (device attributes,
// status and cursor position reports) as xterm.js does, and whose cells the
// harness reads back.
//
//   node host.js COLUMNS ROWS [putty]
//
// putty: a Backspace at column 1 moves to the last column of the line
// above, and one right after the last column was written leaves the cursor
// there, as on PuTTY (and GNU screen); xterm.js itself stays at column 1.
//
// Requests on standard input, each a line and, where it says so, that many
// bytes; each gets one reply, a line "ok N" and N bytes:
//   feed N     N bytes of UTF-8 for the screen; the reply is what the
//              terminal answered while reading them
//   dump       the screen: a line "cursor X Y app-cursor bracketed-paste
//              wrapped-backspaces scrolled", scrolled the lines that went off
//              the top since the screen was last cleared (ESC [ 2 J), then a
//              line per cell, row by row:
//              "CODE FG BG FLAGS", CODE the character's code point (0 for an
//              empty cell) and FG and BG "d" (the terminal's default), "pN"
//              (palette colour N) or "rRRGGBB"; FLAGS a letter each of
//              b(old) d(im) i(talic) u(nderline) k (blink) v (inverse)
//              h (invisible), or "-"
//   key NAME   the bytes xterm.js sends for a key (up, down, right, left,
//              home, end, pgup, pgdn, insert, delete, ctrl-up, shift-end ...)
//              in the terminal's present modes
//   paste N    the bytes xterm.js sends for N bytes pasted (line ends as CR,
//              brackets around them when the program asked for them)
'use strict';

const { Terminal } = require('@xterm/headless');

const columns = Number(process.argv[2]) || 80;
const rows = Number(process.argv[3]) || 25;
const putty = process.argv[4] === 'putty';

// Lines that scroll off the top are kept, so that the lines scrolled away
// since the last clear of the screen can be counted.
const term = new Terminal({ cols: columns, rows, scrollback: 100000, allowProposedApi: true });
let answers = '';
term.onData((data) => { answers += data; });
let wrappedBackspaces = 0;
let baseAtClear = 0;
term.parser.registerCsiHandler({ final: 'J' }, (params) => {
  if (params[0] === 2 || params[0] === 3) baseAtClear = term.buffer.active.baseY;
  return false;  // the terminal clears as ever
});

// Bytes go to the terminal as bytes: its own UTF-8 decoder keeps a
// character cut between two feeds whole.
function write(bytes) {
  return new Promise((resolve) => term.write(bytes, resolve));
}

// PuTTY's Backspace, put in place of each BS (08h, never part of a UTF-8
// character) the terminal is fed.
async function feedPutty(bytes) {
  let start = 0;
  for (let at = bytes.indexOf(8); at >= 0; at = bytes.indexOf(8, start)) {
    await write(bytes.subarray(start, at));
    start = at + 1;
    const buffer = term.buffer.active;
    if (buffer.cursorX >= columns) {
      // Just past the last column: PuTTY only forgets the pending wrap.
      await write(Buffer.from(`\x1b[${columns}G`));
    } else if (buffer.cursorX === 0 && buffer.cursorY > 0) {
      ++wrappedBackspaces;
      await write(Buffer.from(`\x1b[A\x1b[${columns}G`));
    } else {
      await write(Buffer.from('\b'));
    }
  }
  await write(bytes.subarray(start));
}

function colour(isDefault, isPalette, value) {
  if (isDefault) return 'd';
  if (isPalette) return `p${value}`;
  return `r${value.toString(16).padStart(6, '0')}`;
}

function dump() {
  const buffer = term.buffer.active;
  const modes = term.modes;
  const lines = [`cursor ${buffer.cursorX + 1} ${buffer.cursorY + 1} ` +
                 `${modes.applicationCursorKeysMode ? 1 : 0} ${modes.bracketedPasteMode ? 1 : 0} ` +
                 `${wrappedBackspaces} ${buffer.baseY - baseAtClear}`];
  const cell = buffer.getNullCell();
  for (let y = 0; y < rows; ++y) {
    const line = buffer.getLine(buffer.baseY + y);
    for (let x = 0; x < columns; ++x) {
      line.getCell(x, cell);
      const chars = cell.getChars();
      const code = chars.length ? chars.codePointAt(0) : 0;
      let flags = '';
      if (cell.isBold()) flags += 'b';
      if (cell.isDim()) flags += 'd';
      if (cell.isItalic()) flags += 'i';
      if (cell.isUnderline()) flags += 'u';
      if (cell.isBlink()) flags += 'k';
      if (cell.isInverse()) flags += 'v';
      if (cell.isInvisible()) flags += 'h';
      lines.push(`${code} ` +
                 `${colour(cell.isFgDefault(), cell.isFgPalette(), cell.getFgColor())} ` +
                 `${colour(cell.isBgDefault(), cell.isBgPalette(), cell.getBgColor())} ` +
                 `${flags || '-'}`);
    }
  }
  return lines.join('\n') + '\n';
}

// xterm.js's keyboard: the cursor keys follow DECCKM without modifiers;
// with them they are CSI 1 ; M X, and the editing keys CSI N ; M ~.
const cursorKeys = { up: 'A', down: 'B', right: 'C', left: 'D', home: 'H', end: 'F' };
const editingKeys = { insert: 2, delete: 3, pgup: 5, pgdn: 6 };
const modifiers = { shift: 2, alt: 3, ctrl: 5 };

function key(name) {
  const dash = name.lastIndexOf('-');
  const base = name.slice(dash + 1);
  const modifier = dash < 0 ? 0 : modifiers[name.slice(0, dash)];
  if (modifier === undefined) throw new Error(`unknown modifier in ${name}`);
  if (base in cursorKeys) {
    const final = cursorKeys[base];
    if (modifier) return `\x1b[1;${modifier}${final}`;
    return (term.modes.applicationCursorKeysMode ? '\x1bO' : '\x1b[') + final;
  }
  if (base in editingKeys) {
    return `\x1b[${editingKeys[base]}${modifier ? `;${modifier}` : ''}~`;
  }
  throw new Error(`unknown key ${name}`);
}

function paste(text) {
  const lines = text.replace(/\r?\n/g, '\r');
  return term.modes.bracketedPasteMode ? `\x1b[200~${lines}\x1b[201~` : lines;
}

// Requests, read as they come.
let input = Buffer.alloc(0);
let busy = false;

function reply(payload) {
  const bytes = Buffer.from(payload, 'utf8');
  process.stdout.write(`ok ${bytes.length}\n`);
  process.stdout.write(bytes);
}

async function serve() {
  if (busy) return;
  busy = true;
  try {
    for (;;) {
      const end = input.indexOf(10);
      if (end < 0) break;
      const [verb, argument] = input.subarray(0, end).toString('latin1').split(' ');
      let payload = null;
      if (verb === 'feed' || verb === 'paste') {
        const size = Number(argument);
        if (input.length < end + 1 + size) break;
        payload = Buffer.from(input.subarray(end + 1, end + 1 + size));
        input = input.subarray(end + 1 + size);
      } else {
        input = input.subarray(end + 1);
      }
      if (verb === 'feed') {
        if (putty) await feedPutty(payload); else await write(payload);
        const taken = answers;
        answers = '';
        reply(taken);
      } else if (verb === 'dump') {
        reply(dump());
      } else if (verb === 'key') {
        reply(key(argument));
      } else if (verb === 'paste') {
        reply(paste(payload.toString('utf8')));
      } else {
        throw new Error(`unknown request ${verb}`);
      }
    }
  } finally {
    busy = false;
  }
}

process.stdin.on('data', (chunk) => {
  input = Buffer.concat([input, chunk]);
  serve().catch((error) => {
    process.stderr.write(`${error.stack}\n`);
    process.exit(1);
  });
});
process.stdin.on('end', () => process.exit(0));
