// The loan book: a file of loans chosen or dropped, computed in a Web Worker by amort-schedule's
// own code, the schedules offered as a download.
'use strict';

(() => {
  const fileInput = document.getElementById('book-file');
  const inputForm = document.getElementById('book-input');
  const outputFormat = document.getElementById('book-format');
  const dropZone = document.getElementById('book-drop');
  const progress = document.getElementById('book-progress');
  const status = document.getElementById('book-status');
  const download = document.getElementById('book-download');
  const extensions = { csv: '.csv', json: '.jsonl' };
  let worker = null;

  function baseName(name) {
    return name.replace(/\.[^.]*$/, '') || 'loans';
  }

  function offer(parts, file, format) {
    if (download.href.startsWith('blob:')) {
      URL.revokeObjectURL(download.href);
    }
    const type = format === 'json' ? 'application/jsonl' : 'text/csv';
    download.href = URL.createObjectURL(new Blob(parts, { type }));
    download.download = baseName(file.name) + '-schedules' + extensions[format];
    download.textContent = `Download ${download.download}`;
    download.hidden = false;
  }

  async function compute(file) {
    if (worker) {
      worker.terminate();
    }
    // The file's extension, when it says, chooses the form of its lines.
    if (/\.csv$/i.test(file.name)) {
      inputForm.value = 'csv';
    } else if (/\.(tsv|tab)$/i.test(file.name)) {
      inputForm.value = 'tsv';
    }
    const format = outputFormat.value;
    const parts = [];
    download.hidden = true;
    progress.hidden = false;
    progress.max = Math.max(file.size, 1);
    progress.value = 0;
    status.textContent = `Computing the loans of ${file.name}…`;
    const started = performance.now();
    worker = new Worker('loanbook-worker.js');
    worker.onmessage = ({ data }) => {
      if (data.progress !== undefined) {
        progress.value = data.progress;
      } else if (data.output) {
        parts.push(data.output);
      } else if (data.done) {
        progress.value = progress.max;
        const seconds = ((performance.now() - started) / 1000).toFixed(2);
        const result = data.status === 0 ? 'Done'
          : data.status === 1 ? 'Done; some lines hold no loan or a loan failed (see their error records)'
            : 'Refused';
        status.textContent = `${result} in ${seconds} s.${data.messages ? ' ' + data.messages : ''}`;
        status.dataset.exitStatus = data.status;
        if (data.status <= 1) {
          offer(parts, file, format);
        }
        worker.terminate();
        worker = null;
      }
    };
    worker.postMessage({ bytes: await file.arrayBuffer(), input: inputForm.value, format });
  }

  fileInput.addEventListener('change', () => {
    if (fileInput.files.length > 0) {
      compute(fileInput.files[0]);
    }
  });
  dropZone.addEventListener('dragover', (event) => {
    event.preventDefault();
    dropZone.classList.add('dropping');
  });
  dropZone.addEventListener('dragleave', () => dropZone.classList.remove('dropping'));
  dropZone.addEventListener('drop', (event) => {
    event.preventDefault();
    dropZone.classList.remove('dropping');
    if (event.dataTransfer.files.length > 0) {
      compute(event.dataTransfer.files[0]);
    }
  });
})();
