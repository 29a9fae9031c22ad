// The page's documents. Before the reader starts, the document the page names (?document=URL, same
// origin; text.dta beside the page by default) becomes text.dta in the module's file system. A document
// that cannot be had is left out, the reader reports it as it does a missing file, and the page says
// what happened and what to do. Later, a document opened with the page's control or dropped on it is
// written into the file system and the reader starts anew on it, as on a page that named it. What the
// reader writes on standard error as it starts (a note on a file that is no document) stands on the
// page too.

// A message on the page beside the reader's own error box: what happened, and what to do.
function folianta_say(text) {
  var box = document.getElementById('message');
  box.textContent = text;
  box.hidden = !text;
}

var folianta_serve = 'Serve the folder that holds index.html with a web server (for instance ' +
  '"python3 -m http.server --directory FOLDER") and open the page from it (http://127.0.0.1:8000/).';

// Why a fetched answer is no document, or nothing when it is one.
function folianta_refusal(url, response) {
  if (!response.ok)
    return 'The server answered ' + response.status + ' ' + response.statusText + ' for ' + url + '.';
  if (/^text\/html\b/i.test(response.headers.get('Content-Type') || ''))
    return 'The server answered ' + url + ' with a web page, not a document: the address does not name ' +
      'the document file itself.';
  return '';
}

if (location.protocol === 'file:') {
  folianta_say('This page was opened from a file (' + location.href + '), and a browser lets such a page ' +
    'read no file beside it: the reader cannot start. ' + folianta_serve);
}

// The lines the reader writes on standard error as it starts: collected from the page's load and from
// the opening of each document until the reader has started on it.
var folianta_errors = [];

Module['printErr'] = function (text) {
  console.warn(text);
  if (folianta_errors) folianta_errors.push(text);
};

function folianta_started() {
  var lines = folianta_errors || [];
  folianta_errors = null;
  return lines;
}

Module['preRun'] = (Module['preRun'] || []).concat(function () {
  var named = new URLSearchParams(location.search).get('document');
  var url = new URL(named || 'text.dta', location.href);
  var what = named ? 'The document ' + url : 'The document text.dta beside this page';
  var todo = named ? ' Name a document on this site with ?document=URL, or open one of your own with ' +
    '"Open a document".' : ' Put text.dta beside index.html, name a document with ?document=URL, or open ' +
    'one of your own with "Open a document".';
  if (url.origin !== location.origin) {
    folianta_say(what + ' is on another site (' + url.origin + '); this page reads documents only from its ' +
      'own (' + location.origin + '). Copy the document beside the page, or download it and open it with ' +
      '"Open a document".');
    return;
  }
  addRunDependency('document');
  fetch(url, { cache: 'no-store' })
    .then(function (response) {
      var refusal = folianta_refusal(url, response);
      if (!refusal) return response.arrayBuffer();
      folianta_say(refusal + todo);
      return null;
    }, function (error) {
      folianta_say(what + ' could not be fetched (' + error.message + '): is the web server still running?' +
        todo);
      return null;
    })
    .then(function (data) {
      if (data) FS.writeFile('/text.dta', new Uint8Array(data));
      removeRunDependency('document');
    });
});

// Each opened document gets a folder of its own, so that nothing of an earlier one (its index) is taken
// for it. The reader runs in that folder on the file's name, so that what it says of the file names it
// as the user knows it.
var folianta_opened = 0;

// note: what the page says beside what the reader says, or ''.
function folianta_open(file, note) {
  file.arrayBuffer().then(function (data) {
    var folder = '/opened/' + ++folianta_opened;
    var name = file.name.replace(/\//g, '_');
    FS.mkdirTree(folder);
    FS.writeFile(folder + '/' + name, new Uint8Array(data));
    FS.chdir(folder);
    folianta_errors = [];
    Module['callMain'](['--', name]);
    folianta_say(folianta_started().concat(note ? [note] : []).join('\n'));
    document.body.dataset.opened = folianta_opened;
  }, function (error) {
    folianta_say('The file ' + file.name + ' could not be read (' + error.message + ').');
  });
}

// The control and the drop zone work once the reader has started the first time. What the reader
// said as it started stands on the page unless the page has said why there is no document.
Module['postRun'] = (Module['postRun'] || []).concat(function () {
  var said = folianta_started();
  if (document.getElementById('message').hidden) folianta_say(said.join('\n'));
  var input = document.getElementById('open');
  input.addEventListener('change', function () {
    if (input.files.length) folianta_open(input.files[0], '');
    input.value = '';
  });
  var zone = document.getElementById('drop');
  var carriesFiles = function (e) { return e.dataTransfer && Array.from(e.dataTransfer.types).includes('Files'); };
  window.addEventListener('dragover', function (e) {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = 'copy';
    zone.hidden = false;
  });
  window.addEventListener('dragleave', function (e) {
    if (!e.relatedTarget) zone.hidden = true;
  });
  window.addEventListener('drop', function (e) {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    zone.hidden = true;
    var files = e.dataTransfer.files;
    if (files.length) folianta_open(files[0], files.length > 1 ? files.length + ' files were dropped, and the ' +
      'reader reads one document at a time: it opened ' + files[0].name + '.' : '');
  });
  document.getElementById('open-bar').hidden = false;
  // The page scrolls far enough below the window that the controls at the bottom cover none of it.
  var bottom = document.getElementById('page-bottom');
  new ResizeObserver(function () {
    document.documentElement.style.setProperty('--bottom-space', bottom.offsetHeight + 16 + 'px');
  }).observe(bottom);
});
