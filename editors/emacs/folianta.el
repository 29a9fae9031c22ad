;;; folianta.el --- Folianta document sources, with folianta-tool's language server  -*- lexical-binding: t -*-

;; A major mode for the UTF-8 sources "folianta-tool import" reads, named *.fol, and the language
;; server "folianta-tool lsp" registered with eglot and with lsp-mode, whichever is loaded.  Start
;; either for every source with one of
;;   (add-hook 'folianta-mode-hook #'eglot-ensure)
;;   (add-hook 'folianta-mode-hook #'lsp-deferred)
;; A source of another name takes the mode from "-*- mode: folianta -*-" on its first line.

;;; Code:

(defgroup folianta nil "Folianta document sources." :group 'text)

(defcustom folianta-lsp-command '("folianta-tool" "lsp")
  "The language server's command line."
  :type '(repeat string))

;;;###autoload
(define-derived-mode folianta-mode text-mode "Folianta"
  "Major mode for Folianta document sources."
  (setq-local require-final-newline t))

;;;###autoload
(add-to-list 'auto-mode-alist '("\\.fol\\'" . folianta-mode))

(with-eval-after-load 'eglot
  (add-to-list 'eglot-server-programs
               `(folianta-mode . ,(lambda (&rest _) folianta-lsp-command))))

(with-eval-after-load 'lsp-mode
  (add-to-list 'lsp-language-id-configuration '(folianta-mode . "folianta"))
  (lsp-register-client
   (make-lsp-client :new-connection (lsp-stdio-connection (lambda () folianta-lsp-command))
                    :activation-fn (lsp-activate-on "folianta")
                    :server-id 'folianta)))

(provide 'folianta)
;;; folianta.el ends here
