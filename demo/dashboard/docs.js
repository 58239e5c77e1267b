"use strict";
// The help page on a subdomain of the service: the window shows it, and the
// access policy refuses it every command.
const host = document.getElementById("host");
if (host)
    host.textContent = location.host;
const back = document.getElementById("back");
if (back)
    back.href = "https://" + location.host.replace(/^docs\./, "") + "/dashboard";
document.getElementById("version")?.addEventListener("click", () => {
    const answer = document.getElementById("version-answer");
    const desktop = window.vurnDesktop;
    if (!answer || !desktop)
        return;
    desktop.invoke("plugin:app|version").then((version) => { answer.textContent = "→ " + version; }, (error) => { answer.textContent = "✗ " + error; });
});
