//! Writes the check report of `drux format --check` from the diff library that
//! drux follows.
//!
//!   drux-diff-reference [--raw] PATH OLD NEW   the report for one pair of files
//!   drux-diff-reference [--raw] --batch        reads records from stdin, each three
//!                                              fields (path, old text, new text),
//!                                              and writes one field (the report)
//!                                              per record
//!
//! A field is its length in bytes in decimal, a line feed, then the bytes.
//!
//! The report is made of the library's line diff, its grouping into hunks with 3
//! lines of context and its hunk header, with every operation placed where its
//! lines stand: the library's compaction leaves the unused index of a swapped
//! removal or insertion behind, and a hunk that starts or ends with such an
//! operation would get a header that does not count its own lines. With --raw the
//! report is the library's own unified diff, unplaced.

use std::io::{self, BufRead, Write};

use similar::udiff::UnifiedHunkHeader;
use similar::{group_diff_ops, DiffOp, TextDiff};

/// The operation with the given positions in place of its own.
fn placed(op: &DiffOp, old_index: usize, new_index: usize) -> DiffOp {
    match *op {
        DiffOp::Equal { len, .. } => DiffOp::Equal { old_index, new_index, len },
        DiffOp::Delete { old_len, .. } => DiffOp::Delete { old_index, old_len, new_index },
        DiffOp::Insert { new_len, .. } => DiffOp::Insert { old_index, new_index, new_len },
        DiffOp::Replace { old_len, new_len, .. } => DiffOp::Replace { old_index, old_len, new_index, new_len },
    }
}

fn report(path: &str, old: &str, new: &str, raw: bool) -> String {
    let diff = TextDiff::from_lines(old, new);
    if raw {
        return diff
            .unified_diff()
            .context_radius(3)
            .missing_newline_hint(false)
            .header(path, path)
            .to_string();
    }
    let mut ops = Vec::new();
    let (mut old_index, mut new_index) = (0, 0);
    for op in diff.ops() {
        ops.push(placed(op, old_index, new_index));
        old_index += op.old_range().len();
        new_index += op.new_range().len();
    }
    let mut out = String::new();
    for hunk in group_diff_ops(ops, 3) {
        if out.is_empty() {
            out += &format!("--- {}\n+++ {}\n", path, path);
        }
        out += &format!("{}\n", UnifiedHunkHeader::new(&hunk));
        for op in &hunk {
            for change in op.iter_changes(diff.old_slices(), diff.new_slices()) {
                out += &change.tag().to_string();
                out += change.value();
                if change.missing_newline() {
                    out += "\n";
                }
            }
        }
    }
    out
}

fn read_field(input: &mut impl BufRead) -> io::Result<Option<String>> {
    let mut length = String::new();
    if input.read_line(&mut length)? == 0 {
        return Ok(None);
    }
    let length: usize = length
        .trim_end()
        .parse()
        .map_err(|_| io::Error::new(io::ErrorKind::InvalidData, "bad field length"))?;
    let mut bytes = vec![0; length];
    input.read_exact(&mut bytes)?;
    String::from_utf8(bytes)
        .map(Some)
        .map_err(|_| io::Error::new(io::ErrorKind::InvalidData, "field is not UTF-8"))
}

fn batch(raw: bool) -> io::Result<()> {
    let stdin = io::stdin();
    let mut input = stdin.lock();
    let stdout = io::stdout();
    let mut output = io::BufWriter::new(stdout.lock());
    while let Some(path) = read_field(&mut input)? {
        let missing = || io::Error::new(io::ErrorKind::UnexpectedEof, "record cut short");
        let old = read_field(&mut input)?.ok_or_else(missing)?;
        let new = read_field(&mut input)?.ok_or_else(missing)?;
        let text = report(&path, &old, &new, raw);
        write!(output, "{}\n{}", text.len(), text)?;
    }
    output.flush()
}

fn main() {
    let mut args: Vec<String> = std::env::args().skip(1).collect();
    let raw = args.first().map_or(false, |arg| arg == "--raw");
    if raw {
        args.remove(0);
    }
    let result = match &args[..] {
        [flag] if flag == "--batch" => batch(raw),
        [path, old, new] => std::fs::read_to_string(old)
            .and_then(|old| Ok((old, std::fs::read_to_string(new)?)))
            .and_then(|(old, new)| io::stdout().write_all(report(path, &old, &new, raw).as_bytes())),
        _ => {
            eprintln!("usage: drux-diff-reference [--raw] PATH OLD NEW | [--raw] --batch");
            std::process::exit(2);
        }
    };
    if let Err(error) = result {
        eprintln!("drux-diff-reference: {}", error);
        std::process::exit(1);
    }
}
