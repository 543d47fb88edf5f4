// The reminders the app schedules, kept in the browser's storage until they fall due: while the
// page is open, one shows as it falls due; those that fell due while it was closed show when it
// opens again. Several due at once ask for the same training day, so only the newest shows, once.
// A page cannot wake a closed phone: that takes a push server, which this app has not got.

// "YYYY-MM-DD HH:MM:SS" in local time, as the app writes a fire time, in milliseconds.
export function fireTimeMs(text) {
  const match = /^(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2})$/.exec(text);
  if (!match) {
    return null;
  }
  const [, year, month, day, hour, minute, second] = match.map(Number);
  return new Date(year, month - 1, day, hour, minute, second).getTime();
}

export class Reminders {
  // show(note) shows one reminder ({ title, body, data }).
  constructor(key, show, storage = pageStorage()) {
    this.key = key;
    this.show = show;
    this.storage = storage;
    // The kept list as last read or written, and when its first falls due; read again when another
    // tab of the app changes it.
    this.list = null;
    window.addEventListener('storage', (event) => {
      if (event.key === null || event.key === key) {
        this.list = null;
      }
    });
  }

  schedule(fireAt, title, body, data) {
    const at = fireTimeMs(fireAt);
    if (at === null) {
      return;
    }
    const list = this.read();
    // Earliest first; one due at the same moment as another goes after it.
    const place = list.findIndex((note) => note.at > at);
    list.splice(place < 0 ? list.length : place, 0, { at, title, body, data });
    this.write(list);
  }

  // Shows the newest of the reminders due at now and drops them all. While none is due this is
  // one comparison, so it runs every frame.
  deliverDue(now) {
    const list = this.list ?? this.read();
    if (list.length === 0 || list[0].at > now) {
      return;
    }
    const due = list.filter((note) => note.at <= now);
    this.write(list.filter((note) => note.at > now));
    const newest = due[due.length - 1];
    this.show({ title: newest.title, body: newest.body, data: newest.data });
  }

  read() {
    let list = [];
    try {
      const kept = JSON.parse(this.storage?.getItem(this.key) ?? '[]');
      if (Array.isArray(kept)) {
        list = kept.filter((note) => Number.isFinite(note?.at) && typeof note.title === 'string' &&
          typeof note.body === 'string');
      }
    } catch {
      // Unreadable: no reminders, as none can be shown from it.
    }
    this.list = list;
    return list;
  }

  // Where storage refuses, the list lives on in this page only.
  write(list) {
    this.list = list;
    try {
      if (list.length === 0) {
        this.storage?.removeItem(this.key);
      } else {
        this.storage?.setItem(this.key, JSON.stringify(list));
      }
    } catch {
      // A full quota or private mode: kept in memory for this page.
    }
  }
}

function pageStorage() {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}
