// Control numbers of the program's dialog templates, one enum per template: the templates
// (resources/dlg_*.cpp), their dialog procedures and the tests name controls by these. The numbers
// are those of the program's resources and never change; two names of one template may share a
// number where its controls do. Buttons 1 and 2 are the dialog manager's commands, ui::IDOK
// (Enter) and ui::IDCANCEL (Escape and the close box). Only integer constants stand here, so that
// a resource script can take them too.
#pragma once

namespace lyr::res {

// "dlgConfig": the search configuration (a new search, or the search defaults).
enum SearchDialogControl : int {
  kCtlMask = 101,               // combo box: the include masks, from "Mask history"
  kCtlExcludeLabel = kCtlMask,  // static "exclude mask:"; the mask combo box, before it, answers
  kCtlIgnoreCase = 102,         // check box "&Ignore case"
  kCtlRecurse = 103,            // check box "&Recurse"
  kCtlWholeWord = 104,          // check box "&Whole word" (two bits of the options)
  kCtlDir = 105,                // combo box: the base directory, from "Dir history"
  kCtlAnd = 106,                // radio button "&And" of the words' link
  kCtlOr = 107,                 // radio button "&Or"
  kCtlXor = 108,                // radio button "&Xor"
  kCtlDefault = 109,            // push button "&Default", shown for a new search
  kCtlSetDefault = 110,         // push button "&Set default", shown for the defaults
  kCtlWord1 = 111,              // combo box: word 1, from "Word 1 history"
  kCtlWord2 = 112,              // combo box: word 2, from "Word 2 history"
  kCtlBinary = 113,             // push-like check box "&Binary"
  kCtlJoker = 114,              // check box "&Joker"
  kCtlFollowLinks = 115,        // check box "&Follow links out of the directory"
  kCtlSearch = 118,             // push button "&Search", shown for a new search
  kCtlExcludeMask = 119,        // edit, disabled: the exclude list is set in the general options
  kCtlBrowse = 200,             // push button "Brows&e": the directory browser
};

// "dlgModify": the correction of one matched line of a results window.
enum ModifyDialogControl : int {
  kModifyLabel = 100,    // static: the item's label, "ligne" and the number
  kModifyOldLine = 101,  // static: the line as the item holds it now
  kModifyNewLine = 102,  // edit: the line to retype
};

// "dlgConfRepl": the replace configuration.
enum ReplaceDialogControl : int {
  kScriptBoxControl = 100,    // multi-line edit: the script
  kMaskCombo = 101,           // combo box: the file mask, from "Mask history"
  kIgnoreCaseBox = 102,       // check box "&Ignore case"
  kRecurseBox = 103,          // check box "&Recurse"
  kWholeWordBox = 104,        // check box "&Whole word"
  kDirCombo = 105,            // combo box: the base directory, from "Dir history"
  kHelpLine = 106,            // static: the help line of the chosen mode
  kRemoveLineButton = 110,    // radio button "R&emove line on match"
  kReplaceWordsButton = 111,  // radio button "Re&place"
  kAddLineAfterButton = 112,  // radio button "&Add line after matching one"
  kAddAtOffsetButton = 113,   // radio button "A&dd at offset"
  kStartButton = 120,         // push button "repla&ce": starts the run
  kLoadButton = 121,          // push button "&load": loads a script file
  kSaveButton = 122,          // push button "&save": saves the script to a file
  kPreviewButton = 123,       // push button "Pre&view": a run that shows what it would change
};

// "dlgReplOpt": the replace options.
enum ReplaceOptionsControl : int {
  kSeparatorEdit = 100,   // edit: the separator of a rule's two sides
  kFollowLinksBox = 101,  // check box "&Follow links out of the directory"
};

// "dlgGenOpt": the general options.
enum GeneralOptionsControl : int {
  kGenOptExMaskLabel = 3,        // static "mask d'exclusion"
  kGenOptKeepBackup = 100,       // check box "&keep .bak file"
  kGenOptSyntaxHigh = 101,       // check box "&Syntaxe high"
  kGenOptBeginWith = 102,        // group box "begin with" around the three start-up buttons
  kGenOptBeginGrep = 110,        // radio button "grep": start with the search dialog
  kGenOptBeginReplace = 111,     // radio button "replace": start with the replace dialog
  kGenOptBeginNone = 112,        // radio button "none"
  kGenOptEditor = 113,           // edit: the external editor
  kGenOptExMask = 114,           // edit: the exclude mask
  kGenOptEditorArguments = 115,  // combo box: the editor's arguments, with the presets listed
  kGenOptResultsFont = 120,      // push button "Results font"
};

// "dlgAbout".
enum AboutDialogControl : int {
  kAboutText = 101,  // static: the version texts
};

}  // namespace lyr::res
