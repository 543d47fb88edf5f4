// A short message on the page: a reminder where notifications are not allowed, or what a backup had
// to say. It sits in the free space below the backup links where the screen has room for it (a
// phone held upright), so it covers no button, and over the foot of the canvas elsewhere. A tap on
// it, or a while, takes it away.
const showsForMs = 12000;
// Between the links and the message, in CSS pixels.
const gap = 12;

export class Notice {
  constructor(element) {
    this.element = element;
    this.title = element.querySelector('strong');
    this.body = element.querySelector('span');
    this.timer = null;
    element.addEventListener('click', () => this.hide());
  }

  show(title, body) {
    this.title.textContent = title;
    this.body.textContent = body;
    this.element.classList.remove('below');
    this.element.hidden = false;
    const links = document.getElementById('backups');
    const top = links ? links.getBoundingClientRect().bottom + gap : Infinity;
    if (top + this.element.offsetHeight + gap <= window.innerHeight) {
      this.element.classList.add('below');
    }
    clearTimeout(this.timer);
    this.timer = setTimeout(() => this.hide(), showsForMs);
  }

  hide() {
    this.element.hidden = true;
    clearTimeout(this.timer);
  }

  // What shows, for assistive technology's sake and the tests'.
  text() {
    return this.element.hidden ? null : [this.title.textContent, this.body.textContent].filter(Boolean).join(' ');
  }
}
