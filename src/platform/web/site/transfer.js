// The links below the canvas that carry the progress between the phone and the desktop: the same
// JSON backup, CSV table and SVG chart as the desktop's --export, --import, --export-csv and
// --export-chart, made and checked by the same code, in a module of its own (backup/) that the page
// loads once its first frame is up. What the desktop writes to standard error shows as a message.

// The module's export kinds, the file each downloads as, and its type.
const exports = {
  backup: { kind: 0, name: 'backup', extension: 'json', type: 'application/json' },
  csv: { kind: 1, name: 'history', extension: 'csv', type: 'text/csv' },
  chart: { kind: 2, name: 'history', extension: 'svg', type: 'image/svg+xml' },
};

// Where the page tells itself, across the reload that follows a restore, what happened.
const afterReloadKey = 'corelyn/dud-azevazo/restored';

// Today as YYYY-MM-DD in local time, so a day's backups are told apart from another day's.
function today() {
  const now = new Date();
  const two = (n) => String(n).padStart(2, '0');
  return `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
}

// The save file is kept one byte to a character.
function bytesOf(text) {
  return Uint8Array.from(text, (character) => character.charCodeAt(0));
}

function textOf(bytes) {
  let text = '';
  for (let at = 0; at < bytes.length; at += 8192) {
    text += String.fromCharCode.apply(null, bytes.subarray(at, at + 8192));
  }
  return text;
}

export class Transfer {
  // saveFile: the page's stored save file; notice: the page's message; restart: starts the app
  // again on what is stored.
  constructor(element, saveFile, notice, restart) {
    this.saveFile = saveFile;
    this.notice = notice;
    this.restart = restart;
    this.module = null;
    // What the page hands the module, and what it hands back.
    this.exchange = {
      given: null,
      received: null,
      receive: (bytes, message) => {
        this.exchange.received = { bytes, message };
      },
    };
    this.chooser = element.querySelector('input[type="file"]');
    for (const button of element.querySelectorAll('button[data-export]')) {
      button.addEventListener('click', () => this.download(exports[button.dataset.export]));
    }
    element.querySelector('button[data-restore]').addEventListener('click', () => {
      this.chooser.value = '';
      this.chooser.click();
    });
    this.chooser.addEventListener('change', () => {
      const file = this.chooser.files[0];
      if (file) {
        this.restore(file);
      }
    });
    this.tellAfterReload();
  }

  // The backup module, loaded once.
  load() {
    this.module ??= import(new URL('backup/corelyn-backup.js', document.baseURI).href)
      .then((loaded) => loaded.default({ exchange: this.exchange }));
    return this.module;
  }

  // Runs one of the module's calls on what is given; its status, and the file and message it gave.
  call(run, given) {
    this.exchange.given = given;
    this.exchange.received = null;
    const status = run();
    const { bytes, message } = this.exchange.received ?? { bytes: new Uint8Array(), message: '' };
    this.exchange.given = null;
    this.exchange.received = null;
    return { status, bytes, message };
  }

  say(message) {
    if (message) {
      this.notice.show('', message.trim());
    }
  }

  async download(what) {
    const module = await this.load();
    const saved = this.saveFile.read();
    const made = this.call(() => module._corelyn_export(what.kind),
      { status: saved.status, bytes: bytesOf(saved.bytes ?? ''), name: '' });
    this.say(made.message);
    if (made.status !== 0) {
      return;
    }
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([made.bytes], { type: what.type }));
    link.download = `dud-azevazo-${what.name}-${today()}.${what.extension}`;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  async restore(file) {
    const module = await this.load();
    let bytes;
    try {
      // No more than tells a file too large to be a backup.
      bytes = new Uint8Array(await file.slice(0, module._corelyn_backup_read_limit()).arrayBuffer());
    } catch (error) {
      this.say(`corelyn: cannot read ${JSON.stringify(file.name)}: ${error.message}`);
      return;
    }
    const done = this.call(() => module._corelyn_restore(), { status: 'found', bytes, name: file.name });
    if (done.status !== 0) {
      this.say(done.message);
      return;
    }
    // The whole save file in one write, as the store writes it.
    if (!this.saveFile.write(textOf(done.bytes))) {
      this.say('corelyn: cannot replace "savedata.ini": the browser refuses to store it; it is unchanged');
      return;
    }
    // The app starts again on the restored file, as it does after the reset.
    try {
      sessionStorage.setItem(afterReloadKey, file.name);
    } catch {
      // Without session storage the restored progress tells itself on the screens.
    }
    this.restart();
  }

  tellAfterReload() {
    let name = null;
    try {
      name = sessionStorage.getItem(afterReloadKey);
      sessionStorage.removeItem(afterReloadKey);
    } catch {
      return;
    }
    if (name !== null) {
      this.notice.show('Restored', `The progress in ${name} is back on this device.`);
    }
  }
}
