# SPDX-License-Identifier: GPL-3.0-or-later
# fish completion for lumora, the command line of the Lumora media library

set -l commands download playlist list resume remove folders tools cookies

complete -c lumora -f
complete -c lumora -n "not __fish_seen_subcommand_from $commands" -l help -d 'Show the commands'
complete -c lumora -n "not __fish_seen_subcommand_from $commands" -l version -d 'Show the version'
complete -c lumora -s v -l verbose -d "Print the engine's debug lines"

complete -c lumora -n "not __fish_seen_subcommand_from $commands" -a download -d 'Download links into the library'
complete -c lumora -n "not __fish_seen_subcommand_from $commands" -a playlist -d "List a playlist's entries, or download chosen ones"
complete -c lumora -n "not __fish_seen_subcommand_from $commands" -a list -d 'List the records of a library folder'
complete -c lumora -n "not __fish_seen_subcommand_from $commands" -a resume -d 'Resume a paused or failed download'
complete -c lumora -n "not __fish_seen_subcommand_from $commands" -a remove -d 'Remove a record and its files'
complete -c lumora -n "not __fish_seen_subcommand_from $commands" -a folders -d "Show the library's folders and where things are kept"
complete -c lumora -n "not __fish_seen_subcommand_from $commands" -a tools -d 'Check, update or roll back yt-dlp, Deno and ffmpeg'
complete -c lumora -n "not __fish_seen_subcommand_from $commands" -a cookies -d "Sign in with a browser's cookies or a cookies.txt"

complete -c lumora -n "__fish_seen_subcommand_from $commands" -l help -d 'Show the options'

complete -c lumora -n "__fish_seen_subcommand_from download playlist" -l video -x -a 'mp4 webm mkv avi flv' -d 'Video container'
complete -c lumora -n "__fish_seen_subcommand_from download playlist" -l audio -x -a 'mp3 m4a wav' -d 'Audio format'
complete -c lumora -n "__fish_seen_subcommand_from download playlist" -l no-tags -d 'Do not write title, artist, date, cover and chapters into the files'
complete -c lumora -n "__fish_seen_subcommand_from download" -l size -x -a '144 240 360 480 720 1080 1440 2160' -d 'Video height'
complete -c lumora -n "__fish_seen_subcommand_from download" -l bitrate -x -a '64k 96k 128k 192k 256k 320k' -d 'Audio quality'
complete -c lumora -n "__fish_seen_subcommand_from download" -l from -x -d 'Start of the part to keep (hh:mm:ss)'
complete -c lumora -n "__fish_seen_subcommand_from download" -l to -x -d 'End of the part to keep (hh:mm:ss)'
complete -c lumora -n "__fish_seen_subcommand_from download" -l batch-file -r -F -d "Also download the links in a file (- for standard input)"
complete -c lumora -n "__fish_seen_subcommand_from download" -l again -d 'Download even what the library holds already'
complete -c lumora -n "__fish_seen_subcommand_from download" -l subs -x -a 'none own' -d 'Subtitles: none, own or language tags (en,de)'
complete -c lumora -n "__fish_seen_subcommand_from download" -l auto-subs -d "Take the site's automatic captions too"
complete -c lumora -n "__fish_seen_subcommand_from download" -l embed-subs -d 'Put the subtitles into the file (mp4, mkv, webm)'
complete -c lumora -n "__fish_seen_subcommand_from download" -l sponsorblock -x -a 'off mark remove' -d 'SponsorBlock segments of YouTube videos'
complete -c lumora -n "__fish_seen_subcommand_from download" -l sponsorblock-categories -x -a 'sponsor selfpromo interaction intro outro preview music_offtopic filler all' -d 'SponsorBlock categories to act on, separated by commas'

complete -c lumora -n "__fish_seen_subcommand_from playlist" -l select -x -d 'Entries to download, e.g. 1,3,5-9'
complete -c lumora -n "__fish_seen_subcommand_from playlist" -l all -d 'Download every entry'
complete -c lumora -n "__fish_seen_subcommand_from playlist" -l no-folder -d 'Do not gather the downloads in a new folder'
complete -c lumora -n "__fish_seen_subcommand_from playlist" -l new -d 'Only the entries not yet in the playlist\'s folder'

complete -c lumora -n "__fish_seen_subcommand_from list" -l folder -x -d "Folder id (see 'lumora folders')"
complete -c lumora -n "__fish_seen_subcommand_from list" -l json -d 'Print a JSON array'

set -l actions check update rollback
complete -c lumora -n "__fish_seen_subcommand_from tools; and not __fish_seen_subcommand_from $actions" -a check -d 'Show the tools in use and whether updates are due'
complete -c lumora -n "__fish_seen_subcommand_from tools; and not __fish_seen_subcommand_from $actions" -a update -d 'Fetch, verify and install what is due'
complete -c lumora -n "__fish_seen_subcommand_from tools; and not __fish_seen_subcommand_from $actions" -a rollback -d 'Go back to the copy an update replaced'
complete -c lumora -n "__fish_seen_subcommand_from tools; and __fish_seen_subcommand_from check update" -l service -x -d 'Base URL of the update service (https)'
complete -c lumora -n "__fish_seen_subcommand_from tools; and __fish_seen_subcommand_from check update" -l ca-file -r -F -d "PEM file of certificates to trust besides the system's"
complete -c lumora -n "__fish_seen_subcommand_from tools; and __fish_seen_subcommand_from update" -l channel -x -a 'stable nightly' -d "yt-dlp's builds to follow"
complete -c lumora -n "__fish_seen_subcommand_from rollback" -a 'yt-dlp deno' -d 'Tool'

set -l cookie_actions from-browser import check forget
complete -c lumora -n "__fish_seen_subcommand_from cookies; and not __fish_seen_subcommand_from $cookie_actions" -a from-browser -d 'Use the cookies of a browser profile'
complete -c lumora -n "__fish_seen_subcommand_from cookies; and not __fish_seen_subcommand_from $cookie_actions" -a import -d 'Copy a cookies.txt into the library'
complete -c lumora -n "__fish_seen_subcommand_from cookies; and not __fish_seen_subcommand_from $cookie_actions" -a check -d 'See whether the cookies sign in'
complete -c lumora -n "__fish_seen_subcommand_from cookies; and not __fish_seen_subcommand_from $cookie_actions" -a forget -d 'Use no cookies any more'
complete -c lumora -n "__fish_seen_subcommand_from cookies; and __fish_seen_subcommand_from from-browser" -a 'firefox chromium chrome brave edge vivaldi opera' -d 'Browser'
complete -c lumora -n "__fish_seen_subcommand_from cookies; and __fish_seen_subcommand_from import" -F -d 'cookies.txt'
