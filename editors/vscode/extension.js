// Starts zarnlsp for zarnasm sources through vscode-languageclient.
const vscode = require("vscode");
const { LanguageClient } = require("vscode-languageclient/node");

let client;

function activate(context) {
  const config = vscode.workspace.getConfiguration("zarnasm");
  const command = config.get("serverPath") || "zarnlsp";
  const serverOptions = { command, args: ["--stdio"] };
  const clientOptions = {
    documentSelector: [{ scheme: "file", language: "zarnasm" }],
    initializationOptions: config.get("flags").length > 0 ? { flags: config.get("flags") } : {},
  };
  client = new LanguageClient("zarnlsp", "zarnasm language server", serverOptions, clientOptions);
  client.start();
  context.subscriptions.push({ dispose: () => client && client.stop() });
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
