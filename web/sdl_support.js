// SDL's audio and event code call these page functions from inline JavaScript, where the linker cannot
// see them; naming them as dependencies of a function the link keeps brings them in.
mergeInto(LibraryManager.library, {
  fogbound_sdl_support__deps: ['$autoResumeAudioContext', '$dynCall'],
  fogbound_sdl_support: function () {},
});
