; Settings of Tarvel's installer that makensis must read before CPack's script: the target comes
; before anything is built, and the file rule before the files it applies to.

; A 64-bit installer, like the program it installs.
Target amd64-unicode

; A file that cannot be written stops the installation (silently: exit status 2) instead of
; being skipped, which would leave the old program behind a report of success.
AllowSkipFiles off
