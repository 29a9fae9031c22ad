;;; emacs_eglot_test.el --- eglot on folianta-tool's language server, in Emacs's batch mode  -*- lexical-binding: t -*-

;; The installed folianta.el with Debian's eglot on a source with planted faults: the mode for *.fol,
;; eglot started by the hook folianta.el names, the server's findings as Flymake diagnostics, go to
;; definition, completion of a link's target and renaming a page.  Run by emacs_test.py:
;;   emacs --batch -Q -l folianta.el -l emacs_eglot_test.el SOURCE
;; Every wait is bounded; a failure names its step and ends Emacs with status 1.

;; Debian installs eglot as a package of its system folder, which package.el finds.
(package-initialize)
(require 'eglot)
(require 'flymake)
(require 'xref)

(defconst folianta-test-wait 10 "Seconds for each thing the test waits for.")

(defun folianta-test-fail (step format-string &rest args)
  (princ (format "FAIL: %s: %s\n" step (apply #'format format-string args)) #'external-debugging-output)
  (kill-emacs 1))

(defun folianta-test-wait-for (step what condition)
  (let ((deadline (+ (float-time) folianta-test-wait)))
    (while (and (not (funcall condition)) (< (float-time) deadline))
      (accept-process-output nil 0.02))
    (unless (funcall condition)
      (folianta-test-fail step "no %s within %d s" what folianta-test-wait))))

(defun folianta-test-goto (step line text)
  "Point on the first character of TEXT in LINE (from 1)."
  (goto-char (point-min))
  (forward-line (1- line))
  (unless (search-forward text (line-end-position) t)
    (folianta-test-fail step "line %d has no %S" line text))
  (goto-char (match-beginning 0)))

(defun folianta-test-line (line)
  (save-excursion
    (goto-char (point-min))
    (forward-line (1- line))
    (buffer-substring-no-properties (line-beginning-position) (line-end-position))))

(setq eglot-sync-connect folianta-test-wait)

(let ((source (car command-line-args-left)))
  (setq command-line-args-left nil)
  ;; A folder with no version control is no project of its own: the source's folder is.
  (add-hook 'project-find-functions (lambda (dir) (cons 'transient (file-name-directory source))))
  (add-hook 'folianta-mode-hook #'eglot-ensure)
  (find-file source)
  ;; eglot-ensure connects after the command that opened the file, as the command loop would run it.
  (run-hooks 'post-command-hook)
  (let ((step "mode and server start"))
    (unless (eq major-mode 'folianta-mode)
      (folianta-test-fail step "a .fol file got %s" major-mode))
    (folianta-test-wait-for step "eglot connection" (lambda () (eglot-current-server))))

  (let ((step "diagnostics of the planted faults") missing)
    ;; Flymake starts its backends after a command, as eglot connects: here at once.
    (flymake-start)
    (folianta-test-wait-for step "diagnostic naming the missing page NINCS"
      (lambda ()
        (setq missing (seq-find (lambda (d) (string-match-p "NINCS" (flymake-diagnostic-text d)))
                                (flymake-diagnostics)))))
    (unless (= (line-number-at-pos (flymake-diagnostic-beg missing)) 2)
      (folianta-test-fail step "the finding is in line %d, not 2"
                          (line-number-at-pos (flymake-diagnostic-beg missing))))
    (unless (eq (flymake-diagnostic-type missing) 'eglot-error)
      (folianta-test-fail step "a link to a missing page is %s, not an error"
                          (flymake-diagnostic-type missing))))

  (let ((step "go to definition"))
    (folianta-test-goto step 2 "KERET}")
    (let ((xrefs (xref-backend-definitions 'eglot (xref-backend-identifier-at-point 'eglot))))
      (unless (and xrefs (= (xref-location-line (xref-item-location (car xrefs))) 4))
        (folianta-test-fail step "the definition is %S, not line 4"
                            (mapcar (lambda (x) (xref-location-line (xref-item-location x))) xrefs)))))

  (let ((step "completion of a link's target"))
    (goto-char (point-min))
    (forward-line 3)
    (insert " Lásd még: {a keretek\\KE\n")
    (backward-char)
    (let* ((capf (eglot-completion-at-point))
           (labels (and capf (all-completions "" (nth 2 capf)))))
      (unless (member "KERET" labels)
        (folianta-test-fail step "the page KERET is not among %S" labels))
      (when (member "NINCS" labels)
        (folianta-test-fail step "a page that does not exist is offered: %S" labels)))
    (delete-region (line-beginning-position) (1+ (line-end-position)))
    ;; Edits go to the server from an idle timer, which batch mode never runs: sent as it would.
    (eglot--signal-textDocument/didChange))

  (let ((step "rename a page"))
    (folianta-test-goto step 4 "KERET")
    (eglot-rename "KERETEK")
    (unless (and (string-prefix-p "#KERETEK " (folianta-test-line 4))
                 (string-match-p "\\\\KERETEK}" (folianta-test-line 2)))
      (folianta-test-fail step "lines 2 and 4 are %S and %S" (folianta-test-line 2) (folianta-test-line 4)))
    (unless (string-match-p "{kezdőlapra\\\\START}" (folianta-test-line 5))
      (folianta-test-fail step "a link to another page changed: %S" (folianta-test-line 5))))

  (princ "5 steps passed\n")
  (set-buffer-modified-p nil)
  (kill-emacs 0))
