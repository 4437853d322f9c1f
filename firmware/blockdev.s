; A block-device driver for the Disk II in slot 6, reached through $C6FF. ProDOS boots and
; reads its volumes through it; DOS 3.3 and other boot code use the 16-sector protocol of the
; boot program instead. It reads and writes 512-byte blocks (two sectors of a track in
; ProDOS order) on drive 1 or 2. Its scratch bytes are slot 6's screen holes and $0100-$0155
; at the bottom of the stack page; GBASL/GBASH are saved and restored.

.include "apple2.inc"

.export BlockDriver, ReadSectorAt

; The command block.
CMD     = $42           ; 0 status, 1 read, 2 write, 3 format
UNIT    = $43           ; bit 7: drive 2
BUF     = $44           ; 512-byte buffer
BLOCK   = $46           ; block number

; Slot 6's screen holes.
TRACK   = $047E         ; track of the block
SECTOR  = $04FE         ; physical sector wanted
FOUND   = $057E         ; track of the last address field read
HALF    = $05FE         ; head position in half tracks
TICKS   = $067E         ; nibbles left before giving up: low byte
TICKSH  = $06FE         ; and high byte
TEMP    = $077E
PROTECT = $07FE         ; bit 7: the disk is write-protected

AUX     = $0100         ; the 86 two-bit groups of a data field

DRIVE2  = $C0EB
Q6H     = $C0ED         ; load the data latch (write mode)
Q7H     = $C0EF         ; write mode

ERR_IO  = $27
ERR_NODEV = $28
ERR_WPROT = $2B

.segment "BLOCKDEV"

BlockDriver:
        lda CMD
        beq @status
        cmp #$03
        bcc @transfer           ; read or write
        lda #ERR_IO             ; no formatting
        sec
        rts
@status:
        ldx #<280
        ldy #>280
        lda #$00
        clc
        rts
@transfer:
        lda BLOCK + 1           ; 280 blocks: 35 tracks of 8
        cmp #>280
        bcc :+
        lda BLOCK
        cmp #<280
        bcs @ioerr
:       lda UNIT
        asl a
        bcs :+
        lda DRIVE1
        bcc @on
:       lda DRIVE2
@on:    lda MOTORON
        lda Q6H                 ; sense write protection, in read mode
        lda Q7L
        sta PROTECT
        lda BLOCK + 1
        lsr a
        lda BLOCK
        ror a
        lsr a
        lsr a
        sta TRACK
        jsr Seek
        bcs @nodisk
        lda CMD
        lsr a
        bcs :+                  ; read
        bit PROTECT
        bmi @protected
        ; Block b of a track: sectors 4 (b & 3) + (b & 4) / 4 and two after it, through
        ; GBASL, which is kept for the caller.
:       lda GBASL
        pha
        lda GBASH
        pha
        lda BUF
        sta GBASL
        lda BUF + 1
        sta GBASH
        lda BLOCK
        and #$07
        cmp #$04
        and #$03
        php
        asl a
        plp
        rol a
        pha
        jsr Transfer
        pla
        bcs :+
        inc GBASH
        adc #$02                ; carry clear
        jsr Transfer
:       pla
        sta GBASH
        pla
        sta GBASL
        bcs @ioerr
        lda MOTOROFF
        lda #$00
        clc
        rts
@protected:
        lda #ERR_WPROT
        bne @fail
@nodisk:
        lda #ERR_NODEV
        bne @fail
@ioerr: lda #ERR_IO
@fail:  ldx MOTOROFF
        sec
        rts

; Sector A of the current track, read or written as CMD says.
Transfer:
        ldx CMD
        cpx #$02
        bne :+
        jmp WriteSectorAt
:       jmp ReadSectorAt

; Moves the head to TRACK. C set when no address field can be read.
Seek:   lda #$20                ; 8192 nibbles
        jsr SetTicks
        jsr ReadAddress
        bcs @done
        lda FOUND
        cmp TRACK
        bne :+
        clc
        rts
:       asl a
        sta HALF
@step:  lda TRACK
        asl a
        cmp HALF
        beq Seek                ; there: check the track
        bcs @up
        dec HALF
        bcc @move
@up:    inc HALF
@move:  lda HALF                ; energise the phase of the new position, briefly
        and #$03
        asl a
        tax
        lda PHASE0 + 1,x
        ldy #$00
:       dey
        bne :-
        lda PHASE0,x
        jmp @step
@done:  rts

; TICKS = A * 256 nibbles.
SetTicks:
        sta TICKSH
        lda #$00
        sta TICKS
        rts

; Reads the next address field: FOUND its track, A its sector. C set when TICKS runs out.
ReadAddress:
        lda #$96
        jsr FindField
        bcs @done
        ldy #$03                ; volume, track, sector, each in 4-and-4 (odd bits, then even)
@field: lda Q6L
        bpl @field
        sec
        rol a
        sta TEMP
@even:  lda Q6L
        bpl @even
        and TEMP
        cpy #$02
        bne :+
        sta FOUND
:       dey
        bne @field
        clc
@done:  rts

; Waits for D5 AA and the given third nibble. C set when TICKS runs out.
FindField:
        sta TEMP
@next:  lda TICKS
        bne :+
        dec TICKSH
        bmi @timeout
:       dec TICKS
        lda Q6L
        bpl @next
@isd5:  cmp #$D5
        bne @next
:       lda Q6L
        bpl :-
        cmp #$AA
        bne @isd5
:       lda Q6L
        bpl :-
        cmp TEMP
        bne @next
        clc
        rts
@timeout:
        sec
        rts

; Reads physical sector A of the current track into the page at (GBASL); the boot program
; reads through it too. C set when the sector does not come within 12288 nibbles (about two
; turns of the disk).
ReadSectorAt:
        sta SECTOR
        lda #$30
        jsr SetTicks
@again: jsr ReadAddress
        bcs @done
        cmp SECTOR
        bne @again
        lda #$AD
        jsr FindField
        bcs @done
        ; Data field: 86 groups of low bits, 256 high parts, a checksum; each nibble holds
        ; its value EOR the previous one.
        ldy #$00
        tya
@aux:   ldx Q6L
        bpl @aux
        eor Decode - $80,x
        sta AUX,y
        iny
        cpy #86
        bne @aux
        ldy #$00
@main:  ldx Q6L
        bpl @main
        eor Decode - $80,x
        sta (GBASL),y
        iny
        bne @main
@sum:   ldx Q6L
        bpl @sum
        eor Decode - $80,x
        bne @again
        ; Byte k gets the two bits of group k mod 86, taken in turn from the group's low
        ; end, the first of them as its bit 1.
@pass:  ldx #$00
@merge: lsr AUX,x
        lda (GBASL),y
        rol a
        lsr AUX,x
        rol a
        sta (GBASL),y
        iny
        beq @read
        inx
        cpx #86
        bne @merge
        beq @pass
@read:  clc
@done:  rts

; Writes the page at (GBASL) as physical sector A of the current track, in the place of the
; data field after the sector's address field. C set when that does not come within 12288
; nibbles.
WriteSectorAt:
        sta SECTOR
        ; The 86 groups: byte k's two low bits, swapped, go to group k mod 86, the bytes
        ; from 172 up in bits 4-5, from 86 up in bits 2-3, the first 86 in bits 0-1.
        lda #$00
        ldx #85
:       sta AUX,x
        dex
        bpl :-
        ldy #$FF
        ldx #83
@group: lda (GBASL),y
        lsr a
        rol AUX,x
        lsr a
        rol AUX,x
        dex
        bpl :+
        ldx #85
:       dey
        cpy #$FF
        bne @group
        lda #$30
        jsr SetTicks
@find:  jsr ReadAddress
        bcs @done
        cmp SECTOR
        bne @find
        ldy #$04                ; the address checksum, then DE AA
:       lda Q6L
        bpl :-
        dey
        bne :-
        lda Q7H
        lda #$FF                ; EB and the gap before the data field
        ldy #$09
:       jsr Put
        dey
        bne :-
        lda #$D5
        jsr Put
        lda #$AA
        jsr Put
        lda #$AD
        jsr Put
        ; Each nibble holds its value EOR the previous one.
        lda #$00
        sta TEMP
        ldy #$00
@aux:   lda AUX,y
        jsr PutValue
        iny
        cpy #86
        bne @aux
        ldy #$00
@main:  lda (GBASL),y
        lsr a
        lsr a
        jsr PutValue
        iny
        bne @main
        ldx TEMP
        lda Encode,x
        jsr Put
        lda #$DE
        jsr Put
        lda #$AA
        jsr Put
        lda #$EB
        jsr Put
        lda #$FF
        jsr Put
        lda Q7L
        clc
@done:  rts

; Writes the nibble of value A EOR the previous value (in TEMP).
PutValue:
        tax
        eor TEMP
        stx TEMP
        tax
        lda Encode,x
; Writes nibble A.
Put:    sta Q6H
        ora Q6L
        rts

; The nibbles of 6-and-2 encoding: at least two neighbouring bits set in bits 0-6, at most one
; pair of neighbouring clear bits.
; Sets nibble62 to whether n is one.
.macro is_nibble62 n
    clear_pairs .set ~(n | (n >> 1)) & $3F
    nibble62 .set n >= $96 .and ((n & (n >> 1) & $3F) <> 0) .and ((clear_pairs & (clear_pairs - 1)) = 0)
.endmacro

; Six bits -> their nibble: the 64 nibbles in order.
Encode:
.repeat 128, i
    is_nibble62 (i + $80)
    .if nibble62
        .byte i + $80
    .endif
.endrep
.assert * - Encode = 64, error, "6-and-2 encoding has 64 nibbles"

; Disk nibble $80-$FF -> its six bits ($FF for no nibble).
Decode:
value .set 0
.repeat 128, i
    is_nibble62 (i + $80)
    .if nibble62
        .byte value
        value .set value + 1
    .else
        .byte $FF
    .endif
.endrep
.assert value = 64, error, "6-and-2 encoding has 64 nibbles"
