// "savedata.ini" in the browser's local storage, one entry written whole at each writing close, so
// after a write a reload finds the old file or the new one, never a mix. The bytes are kept one to a
// character, so the store reads back exactly what it wrote. A browser that refuses storage (private
// mode, a full quota, storage switched off) makes the writes fail, quietly, as a full disk does.
export class SaveFile {
  constructor(key) {
    this.key = key;
    this.count = 1;
    try {
      this.storage = window.localStorage;
    } catch {
      this.storage = null;
    }
    // Another tab of the app wrote or removed it: the store reads it again at its next access.
    window.addEventListener('storage', (event) => {
      if (event.key === null || event.key === key) {
        this.count += 1;
      }
    });
  }

  read() {
    if (!this.storage) {
      return { status: 'refused' };
    }
    try {
      const bytes = this.storage.getItem(this.key);
      return bytes === null ? { status: 'missing' } : { status: 'found', bytes };
    } catch {
      return { status: 'refused' };
    }
  }

  write(bytes) {
    if (!this.storage) {
      return false;
    }
    try {
      this.storage.setItem(this.key, bytes);
      this.count += 1;
      return true;
    } catch {
      return false;
    }
  }

  remove() {
    if (!this.storage) {
      return false;
    }
    try {
      this.storage.removeItem(this.key);
      this.count += 1;
      return true;
    } catch {
      return false;
    }
  }

  // Changes whenever the file may have changed.
  version() {
    return this.count;
  }
}
