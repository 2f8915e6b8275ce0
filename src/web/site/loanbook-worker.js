// The loan book's worker: runs amort-schedule's batch (amort-loanbook.wasm) on the book's bytes
// and sends the progress and the output back as they come.
'use strict';

importScripts('amort-loanbook.js');

const loanBook = {
  progress(bytesRead) { postMessage({ progress: bytesRead }); },
  output(bytes) { postMessage({ output: bytes }, [bytes.buffer]); },
};
const ready = createLoanBook({ loanBook });

onmessage = async ({ data }) => {
  const module = await ready;
  const bytes = new Uint8Array(data.bytes);
  const pointer = module._malloc(Math.max(bytes.length, 1));
  module.HEAPU8.set(bytes, pointer);
  const status = module.ccall('amortLoanBook', 'number', ['number', 'number', 'string', 'string'],
                              [pointer, bytes.length, data.input, data.format]);
  module._free(pointer);
  postMessage({ done: true, status, messages: module.UTF8ToString(module._amortLoanBookMessages()) });
};
