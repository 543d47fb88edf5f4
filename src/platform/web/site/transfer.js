// The links below the canvas that carry the progress between the phone and the desktop: the same
// JSON backup, CSV table and SVG chart as the desktop's --export, --import, --export-csv and
// --export-chart, made and checked by the same code inside the module. What the desktop writes to
// standard error shows as a message on the page.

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

export class Transfer {
  // module: the app's module; notice: the page's message; restart: starts the app again.
  constructor(element, module, notice, restart = () => location.reload()) {
    this.module = module;
    this.notice = notice;
    this.restart = restart;
    this.received = null;
    this.chosen = null;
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

  // What the module hands over: the file's bytes and its messages.
  receive(bytes, message) {
    this.received = { bytes, message };
  }

  take(run) {
    this.received = null;
    const status = run();
    const { bytes, message } = this.received ?? { bytes: new Uint8Array(), message: '' };
    this.received = null;
    return { status, bytes, message };
  }

  download(what) {
    const made = this.take(() => this.module._corelyn_export(what.kind));
    if (made.message) {
      this.notice.show('', made.message.trim());
    }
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
    let bytes;
    try {
      // No more than tells a file too large to be a backup.
      bytes = new Uint8Array(await file.slice(0, this.module._corelyn_backup_read_limit()).arrayBuffer());
    } catch (error) {
      this.notice.show('', `corelyn: cannot read ${JSON.stringify(file.name)}: ${error.message}`);
      return;
    }
    this.chosen = { bytes, name: file.name };
    const done = this.take(() => this.module._corelyn_restore());
    this.chosen = null;
    if (done.status !== 0) {
      this.notice.show('', done.message.trim());
      return;
    }
    // The app starts again on the restored file, as it would after the reset.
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
