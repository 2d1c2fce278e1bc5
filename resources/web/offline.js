// Lets an installed Tarvel start without a network: the site's service worker keeps every
// file of this release and answers from them first. Registered once the page has loaded, so
// its downloads never slow the first start.
'use strict';
(function () {
  // Only secure contexts (https, or this machine) have service workers; the page runs the
  // same without one.
  if (!('serviceWorker' in navigator)) {
    return;
  }
  window.addEventListener('load', function () {
    navigator.serviceWorker.register('service-worker.js').catch(function (error) {
      // Not an error of the program's: it runs, only not offline.
      console.log('Tarvel: no offline copy (' + error.message + ')');
    });
  });
})();
