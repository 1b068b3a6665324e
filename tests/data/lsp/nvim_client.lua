-- Drives Neovim's own LSP client against zarnlsp on a copy of the workspace:
-- a diagnostic from a library macro, the jump to the macro's definition, hover on
-- a label, a rename across two files. Writes "ok" lines to the report; on the
-- first failure it writes "FAIL: ..." and quits with status 1.
local server, root, report_path = vim.env.ZARNLSP, vim.env.WORKSPACE, vim.env.REPORT
local report = io.open(report_path, "w")

local function say(line)
  report:write(line .. "\n")
  report:flush()
end

local function fail(what)
  say("FAIL: " .. what)
  report:close()
  vim.cmd("cquit 1")
end

local function check(cond, what)
  if not cond then fail(what) end
  say("ok " .. what)
end

local client_id = vim.lsp.start_client({
  name = "zarnlsp",
  cmd = { server },
  root_dir = root,
})
check(client_id ~= nil, "the client starts zarnlsp")

local function open(name)
  vim.cmd("edit " .. root .. "/" .. name)
  local buf = vim.api.nvim_get_current_buf()
  vim.lsp.buf_attach_client(buf, client_id)
  return buf
end

local function request(buf, method, params)
  local replies = vim.lsp.buf_request_sync(buf, method, params, 5000)
  if not replies then return nil end
  for _, reply in pairs(replies) do
    local e = reply.err or reply.error
    if e then fail(method .. ": " .. vim.inspect(e)) end
    return reply.result
  end
end

local function position(buf, line, character)
  return { textDocument = { uri = vim.uri_from_bufnr(buf) }, position = { line = line, character = character } }
end

-- 1. The diagnostic of the second SHOW call: line 4, at the macro's name.
local err = open("err.asm")
local got = vim.wait(5000, function() return #vim.diagnostic.get(err) > 0 end, 20)
check(got, "diagnostics arrive for err.asm")
local d = vim.diagnostic.get(err)[1]
check(#vim.diagnostic.get(err) == 1, "one diagnostic")
check(d.message == "UNDEFINED SYMBOL 'NOSUCH'", "its message: " .. d.message)
check(d.lnum == 3 and d.col == 7 and d.end_col == 11,
  string.format("at line %d, columns %d-%d", d.lnum + 1, d.col + 1, d.end_col))

-- 2. Go to the macro's definition in the library file.
local result = request(err, "textDocument/definition", position(err, 3, 8))
check(result ~= nil and #result == 1, "one definition of SHOW")
vim.lsp.util.jump_to_location(result[1], "utf-16")
local here = vim.api.nvim_buf_get_name(0)
check(here:sub(-#"LIB/MSHOW") == "LIB/MSHOW", "the jump lands in " .. here)
check(vim.api.nvim_win_get_cursor(0)[1] == 1, "on the $MACRO line")

-- 3. Hover a label: its value.
local main = open("main.asm")
local hover = request(main, "textDocument/hover", position(main, 3, 1))
local text = hover and hover.contents and hover.contents.value or ""
check(text:find(">002A (42)", 1, true) ~= nil, "hover on COUNT shows " .. text:gsub("\n", " "))

-- 4. Rename START (defined in main.asm, used in other.asm) to BEGIN and save.
local other = open("other.asm")
local edit = request(other, "textDocument/rename",
  vim.tbl_extend("force", position(other, 4, 15), { newName = "BEGIN" }))
check(edit ~= nil and edit.changes ~= nil, "the rename gives an edit")
local files = 0
for _ in pairs(edit.changes) do files = files + 1 end
check(files == 2, "the edit covers two files")
vim.lsp.util.apply_workspace_edit(edit, "utf-16")
vim.cmd("wall")
local refused = vim.lsp.buf_request_sync(other, "textDocument/rename",
  vim.tbl_extend("force", position(other, 3, 1), { newName = "toolong" }), 5000)
local refusal
for _, reply in pairs(refused or {}) do refusal = reply.err or reply.error end
check(refusal ~= nil, "an invalid new name is refused")

vim.lsp.stop_client(client_id)
say("done")
report:close()
vim.cmd("qall!")
