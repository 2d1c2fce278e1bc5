; Read by makensis for a reproducible installer (cmake/reproducible-package.cmake): packed files
; keep no time of their own, so the same commit always packs the same bytes. Installed files take
; the time they are installed.
SetDateSave off
