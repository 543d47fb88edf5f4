// The integer dialog as an HTML <dialog>: the prompt, an entry that brings up a phone's number
// keypad with the preset selected, OK (which needs a digit) and Cancel. Requests queue up and show
// one at a time, oldest first; each answer goes to the app at once and reaches it in the next frame.
const mostDigits = 6;

// What the entry may hold: a minus sign first if any, then at most six digits.
export function cleanEntry(text) {
  const negative = text.trimStart().startsWith('-');
  const digits = text.replace(/[^0-9]/g, '').slice(0, mostDigits);
  return (negative ? '-' : '') + digits;
}

export class IntegerDialog {
  constructor(element, answer) {
    this.element = element;
    this.answer = answer;
    this.prompt = element.querySelector('.prompt');
    this.entry = element.querySelector('input');
    this.ok = element.querySelector('button[value="ok"]');
    this.cancelButton = element.querySelector('button[value="cancel"]');
    this.queue = [];

    this.entry.addEventListener('input', () => {
      const clean = cleanEntry(this.entry.value);
      if (clean !== this.entry.value) {
        this.entry.value = clean;
      }
      this.updateOk();
    });
    element.querySelector('form').addEventListener('submit', (event) => {
      event.preventDefault();
      this.confirm();
    });
    this.cancelButton.addEventListener('click', () => this.give(false, 0));
    // Escape cancels; the dialog stays the page's until the answer is given.
    element.addEventListener('cancel', (event) => {
      event.preventDefault();
      this.give(false, 0);
    });
  }

  open(request, prompt, preset) {
    this.queue.push({ request, prompt, preset });
    if (this.queue.length === 1) {
      this.showOldest();
    }
  }

  isOpen() {
    return this.queue.length > 0;
  }

  showOldest() {
    const shown = this.queue[0];
    this.prompt.textContent = shown.prompt;
    this.entry.value = String(shown.preset);
    this.updateOk();
    if (!this.element.open) {
      this.element.showModal();
    }
    this.entry.focus();
    this.entry.select();
  }

  updateOk() {
    this.ok.disabled = !/[0-9]/.test(this.entry.value);
  }

  confirm() {
    if (this.ok.disabled) {
      return;
    }
    // Adding zero turns "-0" into 0, as the window reads it.
    this.give(true, Number.parseInt(this.entry.value, 10) + 0);
  }

  give(confirmed, number) {
    const shown = this.queue.shift();
    if (!shown) {
      return;
    }
    this.answer(shown.request, confirmed, confirmed ? number : 0);
    if (this.queue.length > 0) {
      this.showOldest();
    } else {
      this.element.close();
    }
  }
}
