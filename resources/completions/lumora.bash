# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for lumora, the command line of the Lumora media library

_lumora()
{
    local cur prev words cword
    _init_completion || return

    local commands="download playlist list resume remove folders tools cookies"
    local videos="mp4 webm mkv avi flv" audios="mp3 m4a wav"
    local sizes="144 240 360 480 720 1080 1440 2160" bitrates="64k 96k 128k 192k 256k 320k"

    local command="" i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            -v | --verbose) ;;
            *) command=${words[i]}; break ;;
        esac
    done

    case $prev in
        --video) COMPREPLY=($(compgen -W "$videos" -- "$cur")); return ;;
        --audio) COMPREPLY=($(compgen -W "$audios" -- "$cur")); return ;;
        --size) COMPREPLY=($(compgen -W "$sizes" -- "$cur")); return ;;
        --bitrate) COMPREPLY=($(compgen -W "$bitrates" -- "$cur")); return ;;
        --ca-file) _filedir pem; return ;;
        --channel) COMPREPLY=($(compgen -W "stable nightly" -- "$cur")); return ;;
        --batch-file) _filedir; return ;;
        --subs) COMPREPLY=($(compgen -W "none own" -- "$cur")); return ;;
        --sponsorblock) COMPREPLY=($(compgen -W "off mark remove" -- "$cur")); return ;;
        --sponsorblock-categories)
            local chosen=""
            [[ $cur == *,* ]] && chosen=${cur%,*},
            COMPREPLY=($(compgen -P "$chosen" -W "sponsor selfpromo interaction intro outro preview music_offtopic filler all" -- "${cur##*,}"))
            compopt -o nospace
            return ;;
        --from | --to | --folder | --select | --service) return ;;
    esac

    local options
    case $command in
        "") options="--help --version --verbose -v"
            [[ $cur == -* ]] || options=$commands ;;
        download) options="--help --video --audio --no-tags --size --bitrate --from --to --batch-file --again --subs --auto-subs --embed-subs --sponsorblock --sponsorblock-categories" ;;
        playlist) options="--help --select --all --no-folder --new --video --audio --no-tags" ;;
        list) options="--help --folder --json" ;;
        resume | remove | folders) options="--help" ;;
        tools)
            if [[ ${words[i + 1]-} == "$cur" && $((i + 1)) -eq $cword ]]; then
                options="check update rollback --help"
            else
                case ${words[i + 1]} in
                    check) options="--help --service --ca-file" ;;
                    update) options="--help --channel --service --ca-file" ;;
                    rollback) options="--help yt-dlp deno" ;;
                esac
            fi ;;
        cookies)
            if [[ ${words[i + 1]-} == "$cur" && $((i + 1)) -eq $cword ]]; then
                options="from-browser import check forget --help"
            else
                case ${words[i + 1]} in
                    from-browser) options="--help firefox chromium chrome brave edge vivaldi opera" ;;
                    import) [[ $cur == -* ]] || { _filedir txt; return; }
                        options="--help" ;;
                    check | forget) options="--help" ;;
                esac
            fi ;;
    esac
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
} &&
    complete -F _lumora lumora
