-- Neovim's own language client for Folianta document sources: each buffer of file type "folianta" is
-- attached to "folianta-tool lsp", one server per folder, started when its first source is opened.
-- Settings, made before this file runs (in init.vim or init.lua):
--   vim.g.folianta_lsp_cmd      the server's command line, {"folianta-tool", "lsp"} by default
--   vim.g.folianta_no_mappings  true: no buffer keys (gd, gr, K, <F2>, [d, ]d); the functions stay
if vim.g.loaded_folianta then
    return
end
vim.g.loaded_folianta = true

local servers = {} -- folder -> client id

local function server_for(folder)
    local id = servers[folder]
    if id and vim.lsp.get_client_by_id(id) and not vim.lsp.client_is_stopped(id) then
        return id
    end
    id = vim.lsp.start_client({
        name = "folianta",
        cmd = vim.g.folianta_lsp_cmd or { "folianta-tool", "lsp" },
        root_dir = folder,
        workspace_folders = { { uri = vim.uri_from_fname(folder), name = folder } },
    })
    servers[folder] = id
    return id
end

local function map_keys(buf)
    local function map(lhs, rhs, what)
        vim.keymap.set("n", lhs, rhs, { buffer = buf, silent = true, desc = what })
    end
    map("gd", vim.lsp.buf.definition, "Folianta: go to the page a link names")
    map("gr", vim.lsp.buf.references, "Folianta: the links to this page")
    map("K", vim.lsp.buf.hover, "Folianta: what is under the cursor")
    map("<F2>", vim.lsp.buf.rename, "Folianta: rename the page and every link to it")
    map("[d", vim.diagnostic.goto_prev, "Folianta: the finding before")
    map("]d", vim.diagnostic.goto_next, "Folianta: the finding after")
end

local function attach(buf)
    local name = vim.api.nvim_buf_get_name(buf)
    local folder = name ~= "" and vim.fn.fnamemodify(name, ":p:h") or vim.fn.getcwd()
    local id = server_for(folder)
    if not id then
        vim.notify("folianta: the language server could not be started", vim.log.levels.ERROR)
        return
    end
    vim.lsp.buf_attach_client(buf, id)
    -- Ctrl-X Ctrl-O completes page names in a link's target and colour codes.
    vim.bo[buf].omnifunc = "v:lua.vim.lsp.omnifunc"
    if not vim.g.folianta_no_mappings then
        map_keys(buf)
    end
end

vim.api.nvim_create_autocmd("FileType", {
    group = vim.api.nvim_create_augroup("folianta", { clear = true }),
    pattern = "folianta",
    callback = function(args)
        attach(args.buf)
    end,
})
