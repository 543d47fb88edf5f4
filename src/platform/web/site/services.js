// The phone's services on a web page: web pages in a new tab, the iOS test, the share sheet,
// the screen kept on, and reminders.
import { Reminders } from './reminders.js';

// Opens http and https addresses in a new tab that gets no handle back on the app's page.
export function openPage(address) {
  let url;
  try {
    url = new URL(address);
  } catch {
    return;
  }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') {
    return;
  }
  window.open(url.href, '_blank', 'noopener');
}

// iPhone, iPad and iPod browsers; iPadOS reports a Mac, but one with a touch screen.
export function runsOnIos(browser = navigator) {
  if (/iPhone|iPad|iPod/.test(browser.userAgent)) {
    return true;
  }
  return browser.platform === 'MacIntel' && browser.maxTouchPoints > 1;
}

// Keeps the screen from dimming and locking while the page shows, once asked: the browser lets
// the lock go whenever the page is hidden, and it is asked for again when the page shows again.
// Where the browser has no wake lock, or refuses it, the screen does as the phone's settings say.
// The app never lets it go itself: it asks once, as its main menu opens, for the whole run.
export class ScreenAwake {
  constructor(browser = navigator, page = document) {
    this.browser = browser;
    this.page = page;
    this.wanted = false;
    this.lock = null;
    this.asking = false;
    page.addEventListener('visibilitychange', () => this.hold());
    // A browser that wants a gesture for the lock gets one at the next press.
    page.addEventListener('pointerup', () => this.hold());
    page.addEventListener('keydown', () => this.hold());
  }

  keepOn() {
    this.wanted = true;
    this.hold();
  }

  async hold() {
    if (!this.wanted || this.lock || this.asking || !this.browser.wakeLock || this.page.visibilityState !== 'visible') {
      return;
    }
    this.asking = true;
    try {
      const lock = await this.browser.wakeLock.request('screen');
      lock.addEventListener('release', () => {
        if (this.lock === lock) {
          this.lock = null;
        }
      });
      this.lock = lock;
    } catch {
      // Refused (a setting, a low battery): the screen dims as it would anyway.
    } finally {
      this.asking = false;
    }
    // Hidden while the browser was asked: the lock it gave has gone already, or goes now.
    if (this.page.visibilityState !== 'visible') {
      this.lock?.release().catch(() => {});
    }
  }
}

function notificationsAllowed() {
  return typeof Notification !== 'undefined' && Notification.permission === 'granted';
}

export class Services {
  // gestures: runs what needs the user's gesture; notice: shows a short message on the page.
  constructor({ gestures, notice, reminderKey }) {
    this.ios = runsOnIos();
    this.gestures = gestures;
    this.awake = new ScreenAwake();
    this.reminders = new Reminders(reminderKey, (note) => this.remind(note));
    this.notice = notice;
  }

  onIos() {
    return this.ios;
  }

  keepScreenOn() {
    this.awake.keepOn();
  }

  // The post through the phone's share sheet where the browser has one, else the social network's
  // share page. Cancelling the sheet is an answer too, and opens nothing.
  share(title, text, link, sharePage) {
    this.gestures.run(() => {
      const post = { title, text, url: link };
      if (!navigator.share || (navigator.canShare && !navigator.canShare(post))) {
        openPage(sharePage);
        return;
      }
      navigator.share(post).catch((error) => {
        if (error?.name !== 'AbortError') {
          openPage(sharePage);
        }
      });
    });
  }

  schedule(fireAt, title, body, data) {
    this.reminders.schedule(fireAt, title, body, data);
  }

  // Shows a reminder that has fallen due: while the page shows, or, as a notification, while it is
  // hidden; a message on a hidden page would go unseen, so it waits until the page shows again.
  remindIfDue() {
    if (document.visibilityState === 'visible' || notificationsAllowed()) {
      this.reminders.deliverDue(Date.now());
    }
  }

  // Asked once, on the press that answers the day's question; a browser remembers the answer.
  askToNotify() {
    if (typeof Notification === 'undefined' || Notification.permission !== 'default') {
      return;
    }
    this.gestures.run(() => {
      Promise.resolve(Notification.requestPermission()).catch(() => {});
    });
  }

  // A reminder that fell due: a notification where the user allows them, else a message here.
  async remind(note) {
    if (notificationsAllowed()) {
      try {
        const worker = await navigator.serviceWorker?.getRegistration();
        const options = { body: note.body, data: note.data, tag: 'corelyn-reminder', icon: 'icons/icon-192.png' };
        if (worker) {
          await worker.showNotification(note.title, options);
        } else {
          new Notification(note.title, options);
        }
        return;
      } catch {
        // A browser that only shows notifications through a worker it has not got: the page says it.
      }
    }
    this.notice.show(note.title, note.body);
  }
}
