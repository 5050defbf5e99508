// The games the page keeps: each program run played on the page as a
// recording in the window's format (a key script with its header line and
// its stop line, host/recording/key_script.h), the last five in
// localStorage, 1 MiB at most together, newest first. A game is kept as it
// goes, so closing the tab loses nothing; and one can be downloaded as a
// .keys file that `vortaki-replay --keys FILE` replays to the same state.
"use strict";

const vortakiGames = (() => {
  const item = "vortaki.games";
  const kept = 5;
  const bytes = 1 << 20;

  function list() {
    try {
      const games = JSON.parse(localStorage.getItem(item) || "[]");
      return Array.isArray(games) ? games.filter((game) => game && typeof game.name === "string" &&
                                                            typeof game.text === "string") : [];
    } catch (error) {
      return [];  // no storage, or not ours: nothing kept
    }
  }

  // Keeps the game named `name` (replaced when there already), dropping the
  // oldest beyond five or beyond the size.
  function keep(name, text) {
    const games = [{ name, text }].concat(list().filter((game) => game.name !== name)).slice(0, kept);
    // The newest that fit together (this one always).
    let size = 0, count = 0;
    while (count < games.length && (count === 0 || size + games[count].name.length + games[count].text.length <= bytes)) {
      size += games[count].name.length + games[count].text.length;
      ++count;
    }
    const fits = games.slice(0, count);
    try {
      localStorage.setItem(item, JSON.stringify(fits));
    } catch (error) {
      // Full or refused: the games kept before stay as they were.
    }
  }

  // The file name of a game started at `date`, as the window names its recordings.
  function nameOf(date) {
    const two = (n) => String(n).padStart(2, "0");
    return "vortaki-" + date.getFullYear() + two(date.getMonth() + 1) + two(date.getDate()) + "-" +
      two(date.getHours()) + two(date.getMinutes()) + two(date.getSeconds()) + ".keys";
  }

  function download(name, text) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([text], { type: "text/plain" }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  // A recording to watch goes across a reload of the page, which then plays it.
  const watchItem = "vortaki.watch";
  function setWatched(name, text) {
    try {
      sessionStorage.setItem(watchItem, JSON.stringify({ name, text }));
      return true;
    } catch (error) {
      return false;
    }
  }
  function watched() {
    try {
      const found = JSON.parse(sessionStorage.getItem(watchItem) || "null");
      return found && typeof found.text === "string" && typeof found.name === "string" ? found : null;
    } catch (error) {
      return null;
    }
  }

  return { list, keep, nameOf, download, setWatched, watched };
})();
