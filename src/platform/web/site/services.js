// The phone's services on a web page: web pages in a new tab, the iOS test, and stand-ins for
// keeping the screen on and for reminders.

// Opens http and https addresses in a new tab that gets no handle back on the app's page. The app
// asks while a press is still the user's gesture, so browsers let the tab open.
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

export class Services {
  constructor() {
    this.ios = runsOnIos();
    // What the app asked for, in order, until the page can deliver reminders itself.
    this.reminders = [];
  }

  onIos() {
    return this.ios;
  }

  // A page cannot keep the screen on without asking the browser for it; nothing is asked yet.
  keepScreenOn() {}

  schedule(fireAt, title, body, data) {
    this.reminders.push({ fireAt, title, body, data });
  }
}
