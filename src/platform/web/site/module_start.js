// Starts compiling the app's module from the page's head as soon as its bytes are read, so the
// browser decodes and validates it on other threads while the rest of the page is read. The page's
// script takes the compiled module from window.corelynModule.
import { carried, whenHad } from './carried.js';

window.corelynModule = Promise.resolve(whenHad(carried('module-bytes'), (bytes) => WebAssembly.compile(bytes)));
