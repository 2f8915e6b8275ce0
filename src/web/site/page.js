// The page's side of the program: the xterm.js screen, the key events, the tones, the printout
// and the end of a run. The program (amort.js) calls the methods of `amortPage`.
'use strict';

(() => {
  const screenColumns = 80;
  const screenRows = 25;
  const measureFontSize = 20;
  const smallestFontSize = 6;

  const terminal = new Terminal({
    cols: screenColumns,
    rows: screenRows,
    scrollback: 0,
    fontFamily: '"DejaVu Sans Mono", "Cascadia Mono", Consolas, "Liberation Mono", monospace',
    fontSize: measureFontSize,
    lineHeight: 1,
    letterSpacing: 0,
    cursorBlink: true,
    cursorStyle: 'underline',
    disableStdin: true,
    drawBoldTextInBrightColors: false,
    minimumContrastRatio: 1,
    customGlyphs: true,
    theme: { background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa' },
  });
  // The canvas renderer, loaded before the terminal opens, draws without style elements, which
  // the page's Content-Security-Policy would refuse.
  terminal.loadAddon(new CanvasAddon.CanvasAddon());
  const screenElement = document.getElementById('screen');
  terminal.open(screenElement);
  // The keys are the program's: xterm.js itself acts on none of them.
  terminal.attachCustomKeyEventHandler(() => false);
  window.amortTerminal = terminal;

  // --- the screen scaled to the window, still 80 by 25 ---

  const borderElement = document.getElementById('border');
  function fitToWindow() {
    const screen = screenElement.querySelector('.xterm-screen');
    if (!screen || screen.offsetWidth === 0) {
      return;
    }
    const style = getComputedStyle(borderElement);
    const margin = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
    const room = Math.min(document.documentElement.clientWidth - margin - 16,
                          (window.innerHeight - margin - 16) * screen.offsetWidth / screen.offsetHeight);
    const size = Math.floor(terminal.options.fontSize * room / screen.offsetWidth);
    const wanted = Math.max(smallestFontSize, size);
    if (wanted !== terminal.options.fontSize) {
      terminal.options.fontSize = wanted;
    }
  }
  window.addEventListener('resize', fitToWindow);

  // --- tones ---

  let audio = null;
  let oscillator = null;
  const toneVolume = 0.1;
  function audioContext() {
    if (!audio && window.AudioContext) {
      audio = new AudioContext();
    }
    return audio;
  }

  // --- key events and waits ---

  let wakeProgram = null;
  let running = false;
  let module = null;
  let keyName = 0; // a buffer in the program's memory for the names of keys
  const keyNameRoom = 64;

  function wake() {
    if (wakeProgram) {
      wakeProgram();
    }
  }

  function modifiersOf(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
           (event.getModifierState && event.getModifierState('CapsLock') ? 8 : 0);
  }

  function onKeyDown(event) {
    if (!running || event.metaKey) {
      return;
    }
    const characters = [...event.key];
    const oneCharacter = characters.length === 1;
    module.stringToUTF8(oneCharacter ? '' : event.key, keyName, keyNameRoom);
    const character = oneCharacter ? event.key.codePointAt(0) : 0;
    if (module._amortKeyEvent(keyName, character, modifiersOf(event))) {
      event.preventDefault();
      event.stopPropagation();
    }
    const context = audioContext();
    if (context && context.state === 'suspended') {
      context.resume();
    }
    wake();
  }

  function onModifierState(event) {
    if (running && event.getModifierState) {
      module._amortCapsLock(event.getModifierState('CapsLock') ? 1 : 0);
      wake();
    }
  }

  screenElement.addEventListener('keydown', onKeyDown, true);
  screenElement.addEventListener('keyup', onModifierState, true);
  screenElement.addEventListener('mousedown', onModifierState, true);

  // --- the printout: the run's sheets and its printer bytes ---

  const printout = document.getElementById('printout');
  const sheetsElement = document.getElementById('sheets');
  const printoutLink = document.getElementById('download-printout');
  let printedBytes = [];

  function showSheets(sheetsText) {
    const sheets = sheetsText.split('\f');
    sheets.pop(); // the text ends with the last sheet's end
    sheetsElement.replaceChildren(...sheets.map((text) => {
      const sheet = document.createElement('pre');
      sheet.className = 'sheet';
      sheet.textContent = text;
      return sheet;
    }));
  }

  function setPrintoutLink() {
    if (printoutLink.href.startsWith('blob:')) {
      URL.revokeObjectURL(printoutLink.href);
    }
    printoutLink.href = URL.createObjectURL(new Blob(printedBytes, { type: 'text/plain' }));
  }

  function clearPrintout() {
    printedBytes = [];
    sheetsElement.replaceChildren();
    printout.hidden = true;
  }

  document.getElementById('print').addEventListener('click', () => window.print());

  // --- the program's side ---

  const amortPage = {
    write(bytes) { terminal.write(bytes); },
    setBorder(css) { borderElement.style.backgroundColor = css; },
    startTone(hertz) {
      const context = audioContext();
      if (!context) {
        return;
      }
      this.stopTone();
      oscillator = context.createOscillator();
      oscillator.type = 'square';
      oscillator.frequency.value = hertz;
      const gain = context.createGain();
      gain.gain.value = toneVolume;
      oscillator.connect(gain).connect(context.destination);
      oscillator.start();
    },
    stopTone() {
      if (oscillator) {
        oscillator.stop();
        oscillator = null;
      }
    },
    wait(milliseconds) {
      return new Promise((resolve) => {
        const timer = setTimeout(done, milliseconds);
        function done() {
          clearTimeout(timer);
          wakeProgram = null;
          resolve();
        }
        wakeProgram = done;
      });
    },
    printJob(bytes, sheetsText) {
      printedBytes.push(bytes);
      showSheets(sheetsText);
      setPrintoutLink();
      printout.hidden = false;
    },
  };

  // --- runs ---

  const runEnd = document.getElementById('run-end');
  const runEndText = document.getElementById('run-end-text');
  const endTexts = new Map([
    [0, 'The run has ended.'],
    [1, 'The run ended with the error report on the screen.'],
    [130, 'The run was broken off (*Break*).'],
  ]);

  async function run() {
    runEnd.hidden = true;
    running = true;
    terminal.focus();
    const status = await module.ccall('amortRun', 'number', [], [], { async: true });
    running = false;
    runEndText.textContent = endTexts.get(status) || `The run ended (status ${status}).`;
    runEnd.hidden = false;
    document.getElementById('start-again').focus();
  }

  document.getElementById('start-again').addEventListener('click', () => {
    terminal.reset();
    clearPrintout();
    run();
  });

  createAmort({ amortPage }).then((instance) => {
    module = instance;
    keyName = module._malloc(keyNameRoom);
    fitToWindow();
    run();
  });

  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('offline-worker.js').catch(() => {});
  }
})();
