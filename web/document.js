// Before the reader starts: the document the page names (?document=URL, same origin; text.dta beside
// the page by default) becomes text.dta in the module's file system. A document that cannot be had is
// left out, and the reader reports it as it does a missing file.
Module['preRun'] = (Module['preRun'] || []).concat(function () {
  var name = new URLSearchParams(location.search).get('document') || 'text.dta';
  var url = new URL(name, location.href);
  if (url.origin !== location.origin) return;
  addRunDependency('document');
  fetch(url, { cache: 'no-store' })
    .then(function (response) { return response.ok ? response.arrayBuffer() : null; })
    .catch(function () { return null; })
    .then(function (data) {
      if (data) FS.writeFile('/text.dta', new Uint8Array(data));
      removeRunDependency('document');
    });
});
