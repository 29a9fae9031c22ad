-- Neovim's client on "folianta-tool lsp", as a user of the installed configuration meets it: the source
-- opens as file type "folianta", the server's findings arrive as diagnostics, and go to definition,
-- completion of a link's target and renaming a page work through the server. Run by nvim_test.py:
--   nvim --headless -u NORC --cmd "set runtimepath^=editors/nvim" -c "luafile nvim_lsp_test.lua" SOURCE
-- Every wait is bounded; a failure names its step, says what was found, and ends Neovim with status 1.
local WAIT_MS = 10000
local buf = vim.api.nvim_get_current_buf()

local function fail(step, message)
    io.stderr:write(("FAIL: %s: %s\n"):format(step, message))
    vim.cmd("cquit 1")
end

local function wait_for(step, what, condition)
    if not vim.wait(WAIT_MS, condition, 20) then
        fail(step, ("no %s within %d ms"):format(what, WAIT_MS))
    end
end

local function line(n)
    return vim.api.nvim_buf_get_lines(buf, n - 1, n, true)[1]
end

-- The cursor on the first byte of text in line n (1-based), found by a plain search.
local function put_cursor(step, n, text)
    local col = line(n):find(text, 1, true)
    if not col then
        fail(step, ("line %d has no %q: %q"):format(n, text, line(n)))
    end
    vim.api.nvim_win_set_cursor(0, { n, col - 1 })
end

local function request(step, method, params)
    local answers, err = vim.lsp.buf_request_sync(buf, method, params, WAIT_MS)
    if not answers then
        fail(step, ("%s: %s"):format(method, tostring(err)))
    end
    for _, answer in pairs(answers) do
        if answer.err then
            fail(step, ("%s answered %s"):format(method, vim.inspect(answer.err)))
        end
        return answer.result
    end
    fail(step, method .. ": no answer")
end

local steps = {}

steps[#steps + 1] = function()
    local step = "file type and server start"
    if vim.bo[buf].filetype ~= "folianta" then
        fail(step, ("a .fol file got file type %q"):format(vim.bo[buf].filetype))
    end
    wait_for(step, "initialised server attached to the buffer", function()
        for _, client in pairs(vim.lsp.buf_get_clients(buf)) do
            if client.name == "folianta" and client.initialized then
                return true
            end
        end
        return false
    end)
end

steps[#steps + 1] = function()
    local step = "diagnostics of the planted faults"
    local missing
    wait_for(step, "diagnostic naming the missing page NINCS", function()
        for _, d in ipairs(vim.diagnostic.get(buf)) do
            if d.message:find("NINCS", 1, true) then
                missing = d
                return true
            end
        end
        return false
    end)
    local link_start = line(2):find("{egy", 1, true) - 1
    local link_end = line(2):find("NINCS}", 1, true) + #"NINCS}"
    if missing.lnum ~= 1 or missing.col < link_start or missing.col > link_end then
        fail(step, ("the finding is at line %d, column %d, not on the link in line 2 (bytes %d to %d)"):format(
            missing.lnum + 1, missing.col, link_start, link_end))
    end
    if missing.severity ~= vim.diagnostic.severity.ERROR then
        fail(step, ("a link to a missing page is of severity %d, not an error"):format(missing.severity))
    end
    for _, d in ipairs(vim.diagnostic.get(buf)) do
        if d ~= missing and d.severity == vim.diagnostic.severity.ERROR then
            fail(step, ("an error beside the planted one: line %d: %s"):format(d.lnum + 1, d.message))
        end
    end
end

steps[#steps + 1] = function()
    local step = "go to definition"
    put_cursor(step, 2, "KERET}")
    vim.lsp.buf.definition()
    wait_for(step, "jump to the page KERET in line 4", function()
        return vim.api.nvim_win_get_cursor(0)[1] == 4
    end)
end

steps[#steps + 1] = function()
    local step = "completion of a link's target"
    vim.api.nvim_buf_set_lines(buf, 3, 3, true, { " Lásd még: {a keretek\\KE" })
    vim.api.nvim_win_set_cursor(0, { 4, #line(4) })
    local result = request(step, "textDocument/completion", vim.lsp.util.make_position_params())
    local items = result and (result.items or result) or {}
    local labels = {}
    for _, item in ipairs(items) do
        labels[#labels + 1] = item.label
    end
    if not vim.tbl_contains(labels, "KERET") then
        fail(step, ("the page KERET is not among the items: %s"):format(vim.inspect(labels)))
    end
    if vim.tbl_contains(labels, "NINCS") then
        fail(step, "a page that does not exist is offered: " .. vim.inspect(labels))
    end
    vim.api.nvim_buf_set_lines(buf, 3, 4, true, {})
end

steps[#steps + 1] = function()
    local step = "rename a page"
    put_cursor(step, 4, "KERET")
    vim.lsp.buf.rename("KERETEK")
    wait_for(step, "header and link renamed to KERETEK", function()
        return line(4):find("^#KERETEK ") ~= nil and line(2):find("\\KERETEK}", 1, true) ~= nil
    end)
    if line(5):find("{kezdőlapra\\START}", 1, true) == nil then
        fail(step, "a link to another page changed: " .. line(5))
    end
end

for _, run in ipairs(steps) do
    run()
end
io.stdout:write(("%d steps passed\n"):format(#steps))
vim.cmd("qall!")
